#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// How large a picture from outside may be. A picture over a limit is refused from its header,
// before any pixel memory is taken.
struct PictureLimits {
    int maxWidth = 4096;
    int maxHeight = 4096;
    size_t maxDecodedBytes = 32u * 1024 * 1024;  // of RGBA pixels: 4096 x 2048 at most
    size_t maxFileBytes = 16u * 1024 * 1024;
};

// RGBA8 pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes pictures that come from strangers (downloaded banners) with libpng and libjpeg-turbo,
// decoders made for hostile input. PNG and JPEG are told apart by their first bytes, never by a
// file name. Whatever a file holds (damage, a cut, an unsupported kind, sizes over the limits),
// the result is false with a reason, never more. The game's own shipped art goes through
// LoadImage (engine/render/Image.h) instead.
class PictureDecoder {
public:
    static bool Decode(const uint8_t* data, size_t size, Picture& out, std::string& error,
                       const PictureLimits& limits = {});
    // Reads PATH and decodes it; the reason names the file.
    static bool LoadFile(const std::string& path, Picture& out, std::string& error,
                         const PictureLimits& limits = {});
};

}  // namespace engine
