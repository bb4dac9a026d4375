/*
 * Drives a decoder from a playback clock. Play and Prepare open the file on demand, Advance adds
 * time to the clock, and CatchUp asks the decoder for the newest frame due by then and raises the
 * version when one arrives. Failures to open, rewind or decode all go through Fail, which drops
 * the decoder, so a caller has to check hasError() before it touches the decoder again. Rewind and
 * CatchUp use the decoder without a null check and need an open file.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoModule.h"

namespace engine {
namespace {

const Registration<VideoPlayer> reg("VideoPlayer", [](auto& f) {
    f.Field("url", &VideoPlayer::url)
        .Field("loop", &VideoPlayer::loop)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("containers", &VideoPlayer::containers);
});

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::isPrepared() const {
    return decoder != nullptr && version > 0;
}
double VideoPlayer::length() const {
    return decoder ? decoder->duration() : 0.0;
}

// The callback fires only on the step from no error to an error. Open clears the text before each
// new attempt, so a second failed Play reports again.
void VideoPlayer::Fail(const std::string& message) {
    bool first = errorText.empty();
    errorText = message;
    playing = false;
    decoder.reset();
    Log::Error("VideoPlayer " + (url.empty() ? std::string("(no file)") : url) + ": " + message);
    if (first && errorReceived) errorReceived(*this, message);
}

bool VideoPlayer::Open() {
    // A changed url is noticed here, so setting it has no effect until the next Play or Prepare.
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
    std::string error;
    std::unique_ptr<VideoDecoder> d = VideoModule::CreateDecoder(error);
    VideoDecoder::Limits limits;
    limits.maxPixels = maxFramePixels;
    limits.containers = containers;
    if (!d || !d->Open(path.string(), limits, error)) return Fail(error), false;
    decoder = std::move(d);
    openedUrl = url;
    // The size always describes framePixels(): the file's declared size only until a frame is held;
    // a reopened file keeps the size of the frame still on show until its own first frame.
    if (pixels.empty()) {
        frameWidth = decoder->width();
        frameHeight = decoder->height();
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
    // A paused video also starts over, because Pause leaves the clock above 0. Rewind can fail and
    // drop the decoder, hence the error check before CatchUp.
    if (decoder->atEnd() || clock > 0) Rewind();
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

// False means either the end or an error, so callers tell the two apart with hasError().
bool VideoPlayer::CatchUp() {
    std::string error;
    // A frame is due once the clock reaches its time (with a little slack for rounding).
    const int r = decoder->DecodeUntil(clock + 1e-6, pixels, frameWidth, frameHeight, error);
    if (r < 0) {
        Fail(error);
        return false;
    }
    if (r > 0) ++version;
    // The last frame stays on screen for its own duration before the video counts as ended.
    return clock < decoder->endTime() - 1e-6;
}

void VideoPlayer::Advance(double seconds) {
    if (!playing || !decoder) return;
    clock += std::max(0.0, seconds);
    if (CatchUp()) return;
    if (hasError()) return;
    if (loop) {
        // Taken before Rewind sets the clock to 0. With an end time of 10 s and the clock at
        // 10.03, the next round starts at 0.03, so looping does not drift.
        double over = clock - decoder->endTime();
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

// The clock keeps its place, but with playOnAwake the next OnEnable calls Play, which starts over.
void VideoPlayer::OnDisable() {
    playing = false;
}

void VideoPlayer::Update() {
    Advance(Time::unscaledDeltaTime());
}

}  // namespace engine
