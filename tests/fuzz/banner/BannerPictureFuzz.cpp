// Downloaded banner pictures of any content through the decoder the game uses for them: decoding
// must never crash or take memory past the limits, a decoded picture has exactly width x height
// RGBA pixels within the limits, and a failure always says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/picture/PictureDecoder.h"

namespace {
void Require(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::PictureLimits limits;
    engine::Picture picture;
    std::string error;
    if (engine::PictureDecoder::Decode(data, size, picture, error, limits)) {
        Require(picture.width > 0 && picture.height > 0);
        Require(picture.width <= limits.maxWidth && picture.height <= limits.maxHeight);
        Require(picture.rgba.size() ==
                static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
        Require(picture.rgba.size() <= limits.maxDecodedBytes);
    } else {
        Require(!error.empty());
    }
    return 0;
}
