#pragma once
// Pictures built in code for the tests of the picture decoder and of the banners, so that no
// binary file has to live beside the tests and each odd picture says what is odd about it.
// PNGs are written with stored (uncompressed) deflate blocks: valid for any decoder, and every
// byte of the file can be predicted from the pixels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fixtures {

inline uint32_t Crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline std::string BigEndian32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// One chunk: length, type, data, CRC over type and data.
inline std::string PngChunk(const std::string& type, const std::string& data) {
    return BigEndian32(static_cast<uint32_t>(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

// A zlib stream holding RAW in stored blocks.
inline std::string ZlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian32((b << 16) | a);
}

struct PngImage {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = 6;  // 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
    bool interlaced = false;
    std::string palette;       // PLTE data (colour type 3)
    std::string transparency;  // tRNS data, when not empty
};

inline int PngChannels(int colorType) {
    switch (colorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 4;
    }
}

// The raw image data of IMAGE: every row (or, interlaced, every row of every Adam7 pass) as filter
// byte 0 and the row's samples. SAMPLES holds the whole image row by row, each row padded to a
// whole byte as in a PNG.
inline std::string PngRaw(const PngImage& image, const std::string& samples) {
    const size_t bitsPerPixel =
        static_cast<size_t>(image.bitDepth) * static_cast<size_t>(PngChannels(image.colorType));
    const size_t rowBytes = (static_cast<size_t>(image.width) * bitsPerPixel + 7) / 8;
    std::string raw;
    if (!image.interlaced) {
        for (int y = 0; y < image.height; ++y)
            raw += '\0' + samples.substr(static_cast<size_t>(y) * rowBytes, rowBytes);
        return raw;
    }
    // Adam7 for whole-byte pixels (8 and 16 bits per sample), which is all the tests need.
    const size_t pixelBytes = bitsPerPixel / 8;
    const int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
        if (x0[pass] >= image.width) continue;
        for (int y = y0[pass]; y < image.height; y += dy[pass]) {
            raw += '\0';
            for (int x = x0[pass]; x < image.width; x += dx[pass])
                raw += samples.substr(static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * pixelBytes,
                                      pixelBytes);
        }
    }
    return raw;
}

inline std::string PngHeader(const PngImage& image) {
    std::string ihdr =
        BigEndian32(static_cast<uint32_t>(image.width)) + BigEndian32(static_cast<uint32_t>(image.height));
    ihdr += static_cast<char>(image.bitDepth);
    ihdr += static_cast<char>(image.colorType);
    ihdr += std::string(2, '\0');
    ihdr += static_cast<char>(image.interlaced ? 1 : 0);
    std::string out = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", ihdr);
    if (!image.palette.empty()) out += PngChunk("PLTE", image.palette);
    if (!image.transparency.empty()) out += PngChunk("tRNS", image.transparency);
    return out;
}

inline std::string Png(const PngImage& image, const std::string& samples) {
    return PngHeader(image) + PngChunk("IDAT", ZlibStored(PngRaw(image, samples))) + PngChunk("IEND", "");
}

// An 8-bit RGBA picture whose pixel (x, y) is (x * 16, y * 16, 128, 255).
inline std::string RgbaPng(int width, int height) {
    std::string samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            samples += static_cast<char>(x * 16);
            samples += static_cast<char>(y * 16);
            samples += static_cast<char>(128);
            samples += static_cast<char>(255);
        }
    return Png({width, height, 8, 6}, samples);
}

// A 16-bit RGBA picture whose pixel (x, y) has the samples (0x1234 * (x + 1), 0xFEDC, 0x0101 * y, 0xFFFF).
inline std::string Rgba16Png(int width, int height, bool interlaced = false) {
    std::string samples;
    auto put = [&](uint16_t v) {
        samples += static_cast<char>(v >> 8);
        samples += static_cast<char>(v & 0xFF);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            put(static_cast<uint16_t>(0x1234 * (x + 1)));
            put(0xFEDC);
            put(static_cast<uint16_t>(0x0101 * y));
            put(0xFFFF);
        }
    return Png({width, height, 16, 6, interlaced}, samples);
}

// A small 16-bit PNG whose image-data chunk claims a length with its top bit set (2 GiB more
// than the file holds). The game's old image reader gave up on it without any reason, and the
// banner code crashed on the missing reason at every start.
inline std::string Png16WithOversizedDataLength() {
    std::string good = Rgba16Png(2, 2);
    size_t idat = good.find("IDAT") - 4;
    good[idat] = static_cast<char>(good[idat] | 0x80);
    return good;
}

// JPEG bytes with one fill byte (0xFF) before the start-of-image marker: FF FF D8 ...
inline std::string WithLeadingFillByte(const std::string& jpeg) {
    return "\xFF" + jpeg;
}

}  // namespace fixtures
