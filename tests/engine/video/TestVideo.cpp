/*
 * Encodes a list of solid colours into a video file with FFmpeg, one frame for each. The encoder
 * and container are set up first, then each colour is converted to YUV, sent to the encoder and
 * drained into the file, and a flush and trailer complete it. Once the encoder is found, a failed
 * step is kept in error and makes the later steps skip, so control still reaches the release calls
 * at the end.
 */
#include "TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace {
std::string Err(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// Writes out the packets the encoder has ready. EAGAIN (it wants another frame) and EOF (it is
// fully flushed) are the normal ends and return 0; other codes go back to the caller as errors.
int Drain(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVPacket* pkt) {
    int r;
    while ((r = avcodec_receive_packet(enc, pkt)) == 0) {
        if (pkt->duration <= 0) pkt->duration = 1;  // one frame; the MP4 edit list needs it
        // The encoder counts in frames, but the muxer may have picked a finer time base when the
        // header was written: at 10 fps, pts 1 becomes 1024 in a stream base of 1/10240.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if ((r = av_interleaved_write_frame(fmt, pkt)) < 0) return r;
    }
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
}
}  // namespace

std::string WriteTestVideo(const std::string& path, int width, int height, int fps,
                           const std::vector<std::array<int, 3>>& colours) {
    AVFormatContext* fmt = nullptr;
    int r = avformat_alloc_output_context2(&fmt, nullptr, nullptr, path.c_str());
    if (r < 0 || !fmt) return Err("output format", r);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return "no MPEG-4 encoder";
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = width;
    enc->height = height;
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->gop_size = 2;
    enc->bit_rate = 400000;
    // Has to be set before avcodec_open2(), because containers such as MP4 keep the codec headers
    // in the file header.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    std::string error;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    if ((r = avcodec_open2(enc, codec, nullptr)) < 0) error = Err("open encoder", r);
    if (error.empty() && (r = avcodec_parameters_from_context(st->codecpar, enc)) < 0)
        error = Err("parameters", r);
    st->time_base = enc->time_base;
    if (error.empty() && (r = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        error = Err("open file", r);
    if (error.empty() && (r = avformat_write_header(fmt, nullptr)) < 0) error = Err("header", r);
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (error.empty() && (r = av_frame_get_buffer(frame, 0)) < 0) error = Err("frame", r);
    for (size_t i = 0; error.empty() && i < colours.size(); ++i) {
        // The encoder may still hold the last frame's buffer; this gives the frame a buffer of its
        // own before the planes are overwritten.
        av_frame_make_writable(frame);
        auto [R, G, B] = colours[i];
        // Full-range RGB to limited-range BT.601 YUV.
        int y = (66 * R + 129 * G + 25 * B + 128) / 256 + 16;
        int u = (-38 * R - 74 * G + 112 * B + 128) / 256 + 128;
        int v = (112 * R - 94 * G - 18 * B + 128) / 256 + 128;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                frame->data[0][row * frame->linesize[0] + col] = static_cast<uint8_t>(y);
        for (int row = 0; row < height / 2; ++row)
            for (int col = 0; col < width / 2; ++col) {
                frame->data[1][row * frame->linesize[1] + col] = static_cast<uint8_t>(u);
                frame->data[2][row * frame->linesize[2] + col] = static_cast<uint8_t>(v);
            }
        frame->pts = static_cast<int64_t>(i);
        if ((r = avcodec_send_frame(enc, frame)) < 0 || (r = Drain(enc, fmt, st, pkt)) < 0)
            error = Err("encode", r);
    }
    if (error.empty()) {
        // A null frame ends the input, so the encoder hands over the packets it still holds; they
        // must be written before the trailer.
        avcodec_send_frame(enc, nullptr);
        if ((r = Drain(enc, fmt, st, pkt)) < 0) error = Err("flush", r);
        av_write_trailer(fmt);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (fmt->pb) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return error;
}
