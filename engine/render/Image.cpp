#include "engine/render/Image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

// Our own private copies of the stb routines, so that other modules using stb link cleanly.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// The image reader trusts a JPEG's Huffman table counts; a table whose counts add up to more than
// 256 codes makes it write past its tables. Only the game's own art is read here (pictures from
// outside go through engine/picture), but a damaged file must still fail cleanly, so such files
// are refused before decoding. Anything that is not a JPEG passes.
bool JpegHuffmanTablesSane(const uint8_t* d, size_t n) {
    if (n < 2 || d[0] != 0xFF || d[1] != 0xD8) return true;
    size_t p = 2;
    while (p + 1 < n) {
        if (d[p] != 0xFF) {  // entropy-coded data
            ++p;
            continue;
        }
        uint8_t m = d[p + 1];
        if (m == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {  // no length follows
            p += 2;
            continue;
        }
        if (m == 0xD9 || p + 3 >= n) break;
        size_t length = (static_cast<size_t>(d[p + 2]) << 8) | d[p + 3];
        if (length < 2) return false;
        size_t end = std::min(n, p + 2 + length);
        if (m == 0xC4) {
            for (size_t q = p + 4; q < end;) {
                if (q + 17 > end) return false;
                size_t codes = 0;
                for (int i = 1; i <= 16; ++i) codes += d[q + static_cast<size_t>(i)];
                if (codes > 256) return false;
                q += 17 + codes;
            }
        }
        p += 2 + length;
    }
    return true;
}

bool LoadImage(const std::string& path, Image& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": no such file";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = path + ": too large";
        return false;
    }
    if (!JpegHuffmanTablesSane(bytes.data(), bytes.size())) {
        error = path + ": not a readable image (bad Huffman table)";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* px =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) {
        // Some failures leave no reason behind.
        const char* reason = stbi_failure_reason();
        error = path + ": not a readable image (" + (reason ? reason : "damaged or unsupported") + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error) {
    if (!rgba || width <= 0 || height <= 0) {
        error = path + ": nothing to write";
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        error = path + ": cannot be written" + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
        return false;
    }
    return true;
}

}  // namespace engine
