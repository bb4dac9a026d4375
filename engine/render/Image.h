#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An RGBA8 picture in memory, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG, JPEG, TGA or BMP file of the game's own art as RGBA; false with ERROR set when it
// cannot. Pictures from outside are read with engine::PictureDecoder instead.
bool LoadImage(const std::string& path, Image& out, std::string& error);
// False for a JPEG whose Huffman tables hold more codes than a table can (a hostile file).
bool JpegHuffmanTablesSane(const uint8_t* data, size_t size);
// Writes RGBA pixels (top row first) as a PNG; false with ERROR set when it cannot.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace engine
