/*
 * Runs the game without a window by stepping the world directly, by a fixed 1/60 s or by a delta
 * the caller gives. The creating function sets the screen size first, then hands the runner to its
 * caller.
 */
#include "Runners.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace {
class HeadlessRunner : public FrameRunner {
public:
    bool Frame() override {
        engine::World::Get().Step(kDelta);
        // Checked after the step, so the frame that asks to quit is still completed.
        return !engine::Application::quitRequested();
    }
    bool FrameWith(float delta) override {
        engine::World::Get().Step(delta);
        return !engine::Application::quitRequested();
    }
    bool Screenshot(const std::string& path) override {
        engine::Log::Error("screenshot " + path +
                           ": there is no window in headless mode; run without --headless");
        return false;
    }
    float FrameDelta() const override { return kDelta; }

private:
    // Independent of real time: 60 frames are one second of game time on a machine of any speed.
    static constexpr float kDelta = 1.0f / 60.0f;
};
}  // namespace

std::unique_ptr<FrameRunner> CreateHeadlessRunner(const AppOptions& options) {
    // Cameras and the UI work on the configured screen size even without a window.
    engine::Screen::SetSize(options.width, options.height);
    return std::make_unique<HeadlessRunner>();
}
