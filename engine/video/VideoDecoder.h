#pragma once
// What the video player asks of a decoder. The FFmpeg-backed one lives in the video module
// (FfmpegDecoder), which VideoModule loads the first time a video is opened; this header is all
// the two sides share, so it holds only the standard library.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class VideoDecoder {
public:
    // Grows whenever this interface changes, so that a module built against another one is
    // refused instead of called.
    static constexpr int kInterfaceVersion = 3;

    // What an owner allows a file to be.
    struct Limits {
        // A file or frame of more pixels is refused (0: the decoder's own limit).
        long maxPixels = 0;
        // The container formats the file may be read as, FFmpeg's demuxer names separated by
        // commas ("mov,mp4,avi"); empty allows every one. Files from outside that can only be of
        // a few kinds are opened with those alone, which keeps every other reader of the library
        // away from them and makes opening cheaper.
        std::string containers;
    };

    virtual ~VideoDecoder() = default;

    // Opens the local file PATH within LIMITS; false with ERROR set when it cannot be decoded.
    virtual bool Open(const std::string& path, const Limits& limits, std::string& error) = 0;
    // The size the file declares; frames may differ.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Seconds; 0 when the file does not say.
    virtual double duration() const = 0;

    // Decodes every frame due by TIME (seconds from the start). When one was, converts the newest
    // into PIXELS (RGBA8, rows packed, top row first) and sets WIDTH and HEIGHT to its size.
    // Returns 1 when PIXELS changed, 0 when not, -1 with ERROR set when the file cannot go on.
    virtual int DecodeUntil(double time, std::vector<uint8_t>& pixels, int& width, int& height,
                            std::string& error) = 0;
    // True once the file has been read to its end.
    virtual bool atEnd() const = 0;
    // When the last frame has been shown for its own duration: known once every frame has been
    // decoded and taken; infinity before.
    virtual double endTime() const = 0;
    // Back to the first frame; false with ERROR set when the file cannot seek.
    virtual bool Rewind(std::string& error) = 0;
};

}  // namespace engine
