#pragma once
#include <memory>
#include <string>

#include "engine/video/VideoDecoder.h"

namespace engine {

// Loads the video module the first time a decoder is asked for. FFmpeg and the ninety-odd
// libraries it pulls in come with the module, so a run that plays no video never loads them (they
// used to be about half of a headless start). The module is looked for next to the executable
// (an installed game), then in the build folder that made this program (tests, bench, tools).
class VideoModule {
public:
    // A new decoder; nullptr with ERROR set when the module cannot be loaded. A module that
    // failed to load is not tried again.
    static std::unique_ptr<VideoDecoder> CreateDecoder(std::string& error);
    // Whether the module has been loaded into this process.
    static bool IsLoaded();
    // The module's file name ("libarena_video.so").
    static const char* FileName();
};

}  // namespace engine
