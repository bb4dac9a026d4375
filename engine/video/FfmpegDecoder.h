#pragma once
// The FFmpeg-backed video decoder. Compiled into the video module only (see CMakeLists.txt): the
// engine reaches it through VideoModule, never by linking it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/video/VideoDecoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVPacket;
struct SwsContext;

namespace engine {

class FfmpegDecoder : public VideoDecoder {
public:
    FfmpegDecoder() = default;
    ~FfmpegDecoder() override;
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    bool Open(const std::string& path, const Limits& limits, std::string& error) override;
    int width() const override;
    int height() const override;
    double duration() const override { return fileDuration; }
    int DecodeUntil(double time, std::vector<uint8_t>& pixels, int& width, int& height,
                    std::string& error) override;
    bool atEnd() const override { return ended; }
    double endTime() const override;
    bool Rewind(std::string& error) override;

private:
    // Decodes the next frame into `pending`: 1 done, 0 end of file, -1 error.
    int Read(std::string& error);
    bool TooLarge(int width, int height) const;
    long MaxPixels() const;
    // avformat_open_input with READER (none: the library guesses) and CONTAINERS as the allowed list.
    int OpenInput(
        const std::string& path, const AVInputFormat* reader,
        const std::string& containers);  // the decoders' own limit: the owner's, or the largest sides allowed
    bool Convert(std::vector<uint8_t>& out, std::string& error);

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> converted;  // the converter's padded output rows
    AVPacket* packet = nullptr;
    AVFrame* pending = nullptr;  // decoded, not yet due
    AVFrame* shown = nullptr;    // the newest due frame, waiting for conversion
    int stream = -1;
    double timeBase = 0;
    long pixelLimit = 0;  // frames above this many pixels are refused; 0 for none beyond the sides'
    double startTime = 0;
    double frameDuration = 1.0 / 25;
    double lastPts = 0;
    double fileDuration = 0;
    bool hasPending = false;
    bool hasShown = false;
    bool draining = false;
    bool ended = false;
    int badPackets = 0;
};

}  // namespace engine
