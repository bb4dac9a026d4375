#include "engine/video/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <filesystem>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

const Registration<VideoPlayer> reg("VideoPlayer", [](auto& f) {
    f.Field("url", &VideoPlayer::url)
        .Field("loop", &VideoPlayer::loop)
        .Field("playOnAwake", &VideoPlayer::playOnAwake);
});

// Banner videos are small; anything larger is refused before allocating frame buffers.
constexpr int kMaxDimension = 4096;
// A stream whose packets keep failing to decode is broken, not just damaged in one place.
constexpr int kMaxBadPackets = 32;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns the FFmpeg state of one open file.
struct VideoPlayer::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> converted;  // the converter's padded output rows
    AVPacket* packet = nullptr;
    AVFrame* pending = nullptr;  // decoded, not yet due
    AVFrame* shown = nullptr;    // the newest due frame, waiting for conversion
    int stream = -1;
    double timeBase = 0;
    double startTime = 0;
    double frameDuration = 1.0 / 25;
    double lastPts = 0;
    double duration = 0;
    bool hasPending = false;
    bool hasShown = false;
    bool draining = false;
    bool atEnd = false;
    int badPackets = 0;

    ~Decoder() {
        av_frame_free(&pending);
        av_frame_free(&shown);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool Open(const std::string& path, std::string& error) {
        // FFmpeg's own chatter would go to stderr; the player reports failures in one clear line.
        static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
        (void)quiet;
        // Only local files: a file name must never make the decoder reach out over the network.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        int r = avformat_open_input(&format, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (r < 0) return error = AvError(r), false;
        if ((r = avformat_find_stream_info(format, nullptr)) < 0)
            return error = "no stream information: " + AvError(r), false;
        const AVCodec* decoderCodec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
        if (stream < 0 || !decoderCodec) return error = "no video stream that can be decoded", false;
        AVStream* s = format->streams[stream];
        codec = avcodec_alloc_context3(decoderCodec);
        if (!codec || avcodec_parameters_to_context(codec, s->codecpar) < 0)
            return error = "cannot set up the video decoder", false;
        codec->thread_count = 2;
        if ((r = avcodec_open2(codec, decoderCodec, nullptr)) < 0)
            return error = "cannot open the video decoder: " + AvError(r), false;
        if (codec->width <= 0 || codec->height <= 0 || codec->width > kMaxDimension ||
            codec->height > kMaxDimension)
            return error = "unsupported frame size " + std::to_string(codec->width) + "x" +
                           std::to_string(codec->height),
                   false;
        timeBase = av_q2d(s->time_base);
        startTime = s->start_time != AV_NOPTS_VALUE ? static_cast<double>(s->start_time) * timeBase : 0;
        AVRational rate = av_guess_frame_rate(format, s, nullptr);
        if (rate.num > 0 && rate.den > 0) frameDuration = av_q2d(av_inv_q(rate));
        if (s->duration != AV_NOPTS_VALUE)
            duration = static_cast<double>(s->duration) * timeBase;
        else if (format->duration != AV_NOPTS_VALUE)
            duration = static_cast<double>(format->duration) / AV_TIME_BASE;
        packet = av_packet_alloc();
        pending = av_frame_alloc();
        shown = av_frame_alloc();
        if (!packet || !pending || !shown) return error = "out of memory", false;
        return true;
    }

    // Decodes the next frame into `pending`: 1 done, 0 end of file, -1 error.
    int Read(std::string& error) {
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

    double PendingPts() const { return lastPts; }

    bool Rewind(std::string& error) {
        int r = av_seek_frame(
            format, stream,
            format->streams[stream]->start_time != AV_NOPTS_VALUE ? format->streams[stream]->start_time : 0,
            AVSEEK_FLAG_BACKWARD);
        if (r < 0) return error = "cannot rewind: " + AvError(r), false;
        avcodec_flush_buffers(codec);
        hasPending = hasShown = draining = atEnd = false;
        lastPts = -frameDuration;
        return true;
    }

    bool Convert(std::vector<uint8_t>& out, std::string& error) {
        AVFrame* f = shown;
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
            std::memcpy(out.data() + row * static_cast<size_t>(y), converted.data() + stride * static_cast<size_t>(y), row);
        return true;
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::isPrepared() const {
    return decoder != nullptr && version > 0;
}
double VideoPlayer::length() const {
    return decoder ? decoder->duration : 0.0;
}

void VideoPlayer::Fail(const std::string& message) {
    bool first = errorText.empty();
    errorText = message;
    playing = false;
    decoder.reset();
    Log::Error("VideoPlayer " + (url.empty() ? std::string("(no file)") : url) + ": " + message);
    if (first && errorReceived) errorReceived(*this, message);
}

bool VideoPlayer::Open() {
    if (decoder && openedUrl == url) return true;
    decoder.reset();
    errorText.clear();
    if (url.empty()) return Fail("no video file is set"), false;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = url;
    if (path.is_relative() && !fs::exists(path, ec) && fs::exists(Content::Path(url), ec))
        path = Content::Path(url);
    if (!fs::is_regular_file(path, ec)) return Fail("file not found"), false;
    auto d = std::make_unique<Decoder>();
    std::string error;
    if (!d->Open(path.string(), error)) return Fail(error), false;
    decoder = std::move(d);
    openedUrl = url;
    // The size always describes framePixels(): the file's declared size only until a frame is held;
    // a reopened file keeps the size of the frame still on show until its own first frame.
    if (pixels.empty()) {
        frameWidth = decoder->codec->width;
        frameHeight = decoder->codec->height;
    }
    clock = 0;
    return true;
}

bool VideoPlayer::Prepare() {
    if (!Open()) return false;
    if (version == 0 || clock == 0) {
        CatchUp();
        if (hasError()) return false;
    }
    return true;
}

bool VideoPlayer::Play() {
    if (!Open()) return false;
    if (decoder->atEnd || clock > 0) Rewind();
    if (hasError()) return false;
    playing = true;
    CatchUp();
    return !hasError();
}

void VideoPlayer::Pause() {
    playing = false;
}

void VideoPlayer::Stop() {
    playing = false;
    if (decoder) Rewind();
}

void VideoPlayer::Rewind() {
    std::string error;
    if (!decoder->Rewind(error)) return Fail(error);
    clock = 0;
}

bool VideoPlayer::CatchUp() {
    Decoder& d = *decoder;
    std::string error;
    // A frame is due once the clock reaches its time (with a little slack for rounding).
    const double due = clock + 1e-6;
    while (true) {
        if (!d.hasPending) {
            int r = d.Read(error);
            if (r < 0) {
                Fail(error);
                return false;
            }
            if (r == 0) {
                d.atEnd = true;
                break;
            }
        }
        if (d.PendingPts() > due) break;
        std::swap(d.pending, d.shown);
        av_frame_unref(d.pending);
        d.hasPending = false;
        d.hasShown = true;
    }
    if (d.hasShown) {
        if (!d.Convert(pixels, error)) {
            Fail(error);
            return false;
        }
        frameWidth = d.shown->width;
        frameHeight = d.shown->height;
        d.hasShown = false;
        ++version;
    }
    // The last frame stays on screen for its own duration before the video counts as ended.
    return !(d.atEnd && !d.hasPending && clock >= d.lastPts + d.frameDuration - 1e-6);
}

void VideoPlayer::Advance(double seconds) {
    if (!playing || !decoder) return;
    clock += std::max(0.0, seconds);
    if (CatchUp()) return;
    if (hasError()) return;
    if (loop) {
        double over = clock - (decoder->lastPts + decoder->frameDuration);
        Rewind();
        if (hasError()) return;
        clock = std::max(0.0, over);
        CatchUp();
    } else {
        playing = false;
    }
    if (finished) finished(*this);
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::OnDisable() {
    playing = false;
}

void VideoPlayer::Update() {
    Advance(Time::unscaledDeltaTime());
}

}  // namespace engine
