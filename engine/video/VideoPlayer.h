#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class VideoDecoder;

// Plays a video file (.mp4, .avi: anything FFmpeg decodes) into an RGBA8 pixel buffer at the
// file's own pace, on unscaled frame time. The renderer uploads the buffer whenever
// frameVersion() changes. A missing or undecodable file puts the player in an error state with a
// log line naming the file; it then plays nothing. The decoder comes from the video module, loaded
// with the first video opened (VideoModule).
//
// Template: {"VideoPlayer": {"url": "banners/intro.mp4", "loop": true, "playOnAwake": true}}
class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // Designer settings. A relative url that does not exist as given is looked up under content/.
    std::string url;
    bool loop = false;
    // Videos with a frame of more pixels than this are refused (0: only the decoder's own 4096-a-side
    // limit).
    long maxFramePixels = 0;
    // The container formats a file may be read as (FFmpeg demuxer names, comma-separated, e.g.
    // "mov,mp4,avi"); empty allows every one the decoder knows.
    std::string containers;
    bool playOnAwake = false;

    // Called each time the end of the video is reached (also when it loops).
    std::function<void(VideoPlayer&)> finished;
    // Called once when the file cannot be opened or decoded.
    std::function<void(VideoPlayer&, const std::string& message)> errorReceived;

    // Opens url (if not open yet) and plays from the start; shows the first frame at once.
    // False when the file cannot be played (see error()).
    bool Play();
    // Opens url and decodes the first frame without playing.
    bool Prepare();
    void Pause();
    // Stops and rewinds; the last frame stays in the buffer.
    void Stop();
    bool isPlaying() const { return playing; }
    bool isPrepared() const;
    bool hasError() const { return !errorText.empty(); }
    const std::string& error() const { return errorText; }

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }
    double time() const { return clock; }  // seconds into the video
    double length() const;                 // 0 when unknown
    // The current frame: width × height × 4 bytes, top row first; empty before the first frame.
    const std::vector<uint8_t>& framePixels() const { return pixels; }
    // Grows by one every time framePixels() changes.
    uint64_t frameVersion() const { return version; }

    // Moves playback on by SECONDS (what Update does each frame with the unscaled frame time).
    void Advance(double seconds);

private:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    bool Open();
    void Fail(const std::string& message);
    void Rewind();
    // Decodes up to the current clock and converts the newest due frame; false at end of file.
    bool CatchUp();

    std::unique_ptr<VideoDecoder> decoder;
    std::string openedUrl;
    std::string errorText;
    std::vector<uint8_t> pixels;
    uint64_t version = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    double clock = 0;
    bool playing = false;
};

}  // namespace engine
