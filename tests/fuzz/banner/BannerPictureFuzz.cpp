// Downloaded banner pictures of any content: decoding one must never crash, and a decoded picture
// always has exactly width x height RGBA pixels.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("arena-banner-fuzz-" + std::to_string(::getpid()) + ".png")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Image image;
    std::string error;
    if (engine::LoadImage(path, image, error)) {
        if (image.width <= 0 || image.height <= 0) std::abort();
        if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
