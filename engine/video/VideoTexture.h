#pragma once
// Keeps a texture in step with a VideoPlayer's current frame. Header-only, so the video module
// does not depend on the renderer; code that draws video links engine_render anyway.
//
//   engine::VideoTexture screen;            // a field next to the player
//   screen.Sync(*player);                   // once per frame, before drawing
//   batch.Draw(screen.texture().get(), ...);
#include <cstdint>
#include <memory>

#include "engine/render/Gfx.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

class VideoTexture {
public:
    // Uploads the player's frame when it changed since the last call; true when it did. The
    // texture is made on the first frame and resized with the video.
    bool Sync(const VideoPlayer& player) {
        const auto& pixels = player.framePixels();
        if (pixels.empty() || player.frameVersion() == uploaded) return false;
        int w = player.width(), h = player.height();
        if (pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return false;
        if (!tex)
            tex = Texture2D::Create(w, h, pixels.data());
        else if (tex->width() != w || tex->height() != h)
            tex->Replace(w, h, pixels.data());
        else
            tex->Update(0, 0, w, h, pixels.data());
        uploaded = player.frameVersion();
        return true;
    }
    // Nothing until the first frame has been synced.
    const std::shared_ptr<Texture2D>& texture() const { return tex; }

private:
    std::shared_ptr<Texture2D> tex;
    uint64_t uploaded = 0;
};

}  // namespace engine
