#include "engine/video/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// Banner videos are small; anything larger is refused before allocating frame buffers.
constexpr int kMaxDimension = 4096;
// A stream whose packets keep failing to decode is broken, not just damaged in one place.
constexpr int kMaxBadPackets = 32;
// Frames up to this many pixels are decoded on the calling thread alone.
constexpr long kOneThreadPixels = 640L * 480;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

FfmpegDecoder::~FfmpegDecoder() {
    av_frame_free(&pending);
    av_frame_free(&shown);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

int FfmpegDecoder::width() const {
    return codec ? codec->width : 0;
}
int FfmpegDecoder::height() const {
    return codec ? codec->height : 0;
}

double FfmpegDecoder::endTime() const {
    return ended && !hasPending ? lastPts + frameDuration : std::numeric_limits<double>::infinity();
}

bool FfmpegDecoder::Open(const std::string& path, const Limits& limits, std::string& error) {
    pixelLimit = limits.maxPixels;
    // FFmpeg's own chatter would go to stderr; the player reports failures in one clear line.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    int r = 0;
    if (limits.containers.empty()) {
        r = OpenInput(path, nullptr, "");
    } else {
        // Each allowed container reads the file in turn, the first that takes it wins; the library
        // does not guess among all it knows, so no other reader ever sees the file.
        std::vector<const AVInputFormat*> readers;
        std::string name;
        std::istringstream names(limits.containers);
        while (std::getline(names, name, ','))
            if (const AVInputFormat* f = av_find_input_format(name.c_str()))
                if (std::find(readers.begin(), readers.end(), f) == readers.end()) readers.push_back(f);
        if (readers.empty()) return error = "no reader for the containers " + limits.containers, false;
        r = AVERROR_INVALIDDATA;
        for (const AVInputFormat* f : readers)
            if ((r = OpenInput(path, f, limits.containers)) >= 0) break;
    }
    if (r < 0) return error = AvError(r), false;
    // Reading the stream information decodes a few frames with decoders of its own; they get the
    // same size limit as ours, so a header that claims huge frames costs no huge buffers.
    const std::string pixels = std::to_string(MaxPixels());
    std::vector<AVDictionary*> streamOptions(format->nb_streams, nullptr);
    for (AVDictionary*& o : streamOptions) av_dict_set(&o, "max_pixels", pixels.c_str(), 0);
    r = avformat_find_stream_info(format, streamOptions.empty() ? nullptr : streamOptions.data());
    for (AVDictionary*& o : streamOptions) av_dict_free(&o);
    if (r < 0) return error = "no stream information: " + AvError(r), false;
    const AVCodec* decoderCodec = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
    if (stream < 0 || !decoderCodec) return error = "no video stream that can be decoded", false;
    AVStream* s = format->streams[stream];
    codec = avcodec_alloc_context3(decoderCodec);
    if (!codec || avcodec_parameters_to_context(codec, s->codecpar) < 0)
        return error = "cannot set up the video decoder", false;
    // A second thread takes slices of a frame, not frames of their own: frame threads hand every
    // packet across and back, which costs milliseconds at each open and rewind of a video as short
    // as a banner. Below about a VGA frame one thread decodes faster than two, since starting the
    // second costs more than it saves.
    const bool bigFrames = static_cast<long>(codec->width) * codec->height > kOneThreadPixels;
    codec->thread_count = bigFrames ? 2 : 1;
    codec->thread_type = FF_THREAD_SLICE;
    if ((r = avcodec_open2(codec, decoderCodec, nullptr)) < 0)
        return error = "cannot open the video decoder: " + AvError(r), false;
    if (codec->width <= 0 || codec->height <= 0 || codec->width > kMaxDimension ||
        codec->height > kMaxDimension || TooLarge(codec->width, codec->height))
        return error = "unsupported frame size " + std::to_string(codec->width) + "x" +
                       std::to_string(codec->height),
               false;
    timeBase = av_q2d(s->time_base);
    startTime = s->start_time != AV_NOPTS_VALUE ? static_cast<double>(s->start_time) * timeBase : 0;
    AVRational rate = av_guess_frame_rate(format, s, nullptr);
    if (rate.num > 0 && rate.den > 0) frameDuration = av_q2d(av_inv_q(rate));
    if (s->duration != AV_NOPTS_VALUE)
        fileDuration = static_cast<double>(s->duration) * timeBase;
    else if (format->duration != AV_NOPTS_VALUE)
        fileDuration = static_cast<double>(format->duration) / AV_TIME_BASE;
    packet = av_packet_alloc();
    pending = av_frame_alloc();
    shown = av_frame_alloc();
    if (!packet || !pending || !shown) return error = "out of memory", false;
    return true;
}

int FfmpegDecoder::OpenInput(const std::string& path, const AVInputFormat* reader,
                             const std::string& containers) {
    // Only local files: a file name must never make the decoder reach out over the network.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (!containers.empty()) av_dict_set(&options, "format_whitelist", containers.c_str(), 0);
    const int r = avformat_open_input(&format, path.c_str(), reader, &options);
    av_dict_free(&options);
    return r;
}

int FfmpegDecoder::Read(std::string& error) {
    while (true) {
        int r = avcodec_receive_frame(codec, pending);
        if (r == 0) {
            int64_t ts = pending->best_effort_timestamp;
            double pts = ts != AV_NOPTS_VALUE ? static_cast<double>(ts) * timeBase - startTime
                                              : lastPts + frameDuration;
            lastPts = pts;
            hasPending = true;
            return 1;
        }
        if (r == AVERROR_EOF) return 0;
        if (r != AVERROR(EAGAIN)) return error = "decoding failed: " + AvError(r), -1;
        if (draining) return 0;
        r = av_read_frame(format, packet);
        if (r < 0) {
            avcodec_send_packet(codec, nullptr);  // end of file (or a read error): flush what is left
            draining = true;
            continue;
        }
        if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0 &&
            ++badPackets > kMaxBadPackets) {
            av_packet_unref(packet);
            return error = "the video stream cannot be decoded", -1;
        }
        av_packet_unref(packet);
    }
}

int FfmpegDecoder::DecodeUntil(double time, std::vector<uint8_t>& pixels, int& outWidth, int& outHeight,
                               std::string& error) {
    while (true) {
        if (!hasPending) {
            int r = Read(error);
            if (r < 0) return -1;
            if (r == 0) {
                ended = true;
                break;
            }
        }
        if (lastPts > time) break;
        std::swap(pending, shown);
        av_frame_unref(pending);
        hasPending = false;
        hasShown = true;
    }
    if (!hasShown) return 0;
    if (!Convert(pixels, error)) return -1;
    outWidth = shown->width;
    outHeight = shown->height;
    hasShown = false;
    return 1;
}

bool FfmpegDecoder::Rewind(std::string& error) {
    AVStream* s = format->streams[stream];
    int r = av_seek_frame(format, stream, s->start_time != AV_NOPTS_VALUE ? s->start_time : 0,
                          AVSEEK_FLAG_BACKWARD);
    if (r < 0) return error = "cannot rewind: " + AvError(r), false;
    avcodec_flush_buffers(codec);
    hasPending = hasShown = draining = ended = false;
    lastPts = -frameDuration;
    return true;
}

long FfmpegDecoder::MaxPixels() const {
    const long sides = static_cast<long>(kMaxDimension) * kMaxDimension;
    return pixelLimit > 0 && pixelLimit < sides ? pixelLimit : sides;
}

bool FfmpegDecoder::TooLarge(int width, int height) const {
    return pixelLimit > 0 && static_cast<long>(width) * height > pixelLimit;
}

bool FfmpegDecoder::Convert(std::vector<uint8_t>& out, std::string& error) {
    AVFrame* f = shown;
    // A stream may change its frame size after the opening check; each frame is held to it too.
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxDimension || f->height > kMaxDimension ||
        TooLarge(f->width, f->height))
        return error = "unsupported frame size " + std::to_string(f->width) + "x" + std::to_string(f->height),
               false;
    scaler =
        sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                             f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return error = "cannot convert the frame's pixel format", false;
    // swscale writes whole SIMD blocks, up to 60 bytes past a row that is not a multiple of
    // 16 pixels: convert into rows padded to 64 bytes with slack at the end, then pack them.
    const size_t row = static_cast<size_t>(f->width) * 4;
    const size_t stride = (row + 63) / 64 * 64;
    converted.resize(stride * static_cast<size_t>(f->height) + 64);
    uint8_t* dst[4] = {converted.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
    sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
    out.resize(row * static_cast<size_t>(f->height));
    for (int y = 0; y < f->height; ++y)
        std::memcpy(out.data() + row * static_cast<size_t>(y),
                    converted.data() + stride * static_cast<size_t>(y), row);
    return true;
}

}  // namespace engine

// The module's entry points, looked up by VideoModule with dlsym.
extern "C" {
__attribute__((visibility("default"))) int ArenaVideoInterfaceVersion() {
    return engine::VideoDecoder::kInterfaceVersion;
}
__attribute__((visibility("default"))) engine::VideoDecoder* ArenaVideoCreateDecoder() {
    return new engine::FfmpegDecoder();
}
}
