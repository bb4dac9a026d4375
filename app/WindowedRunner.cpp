/*
 * Plays the game in a window, one frame per call. Frame measures the time since the previous frame
 * and FrameWith takes the step from its caller; both handle window events first and end in Run,
 * which steps the world, renders and presents in that order. Screenshot arms the window and plays
 * one more frame to get the picture.
 */
#include <chrono>

#include "Runners.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {
// The game in a window: the same frame as headless (World::Step with the real elapsed time), then
// the renderer draws it and the window presents it.
class WindowedRunner : public FrameRunner {
public:
    explicit WindowedRunner(std::unique_ptr<engine::Window> w) : window(std::move(w)) {}

    bool Frame() override {
        if (!window->PumpEvents()) {
            engine::Application::Quit();
            return false;
        }
        auto now = Clock::now();
        // The first frame has no earlier time to measure from, so it gets a sixtieth of a second.
        float elapsed = started ? std::chrono::duration<float>(now - last).count() : kFirstDelta;
        started = true;
        last = now;
        // A long stall (a dragged window, a debugger) must not become one giant game step.
        return Run(elapsed > kMaxDelta ? kMaxDelta : elapsed);
    }

    bool FrameWith(float step) override {
        if (!window->PumpEvents()) {
            engine::Application::Quit();
            return false;
        }
        // Keeps the clock current, so that a later Frame does not count the time spent in fixed
        // steps.
        last = Clock::now();
        started = true;
        return Run(step);
    }

    bool Run(float step) {
        delta = step;
        engine::World::Get().Step(delta);
        engine::Renderer::RenderFrame();
        // Asked before Present, so that frames without an armed shot leave screenshotOk alone.
        bool shot = window->screenshotArmed();
        bool written = window->Present();
        if (shot) screenshotOk = written;
        return !engine::Application::quitRequested();
    }

    bool Screenshot(const std::string& path) override {
        window->ArmScreenshot(path);
        // Cleared first: if the window closes and Frame returns early, the shot counts as failed.
        screenshotOk = false;
        Frame();
        return screenshotOk;
    }

    float FrameDelta() const override { return delta; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr float kFirstDelta = 1.0f / 60.0f;
    static constexpr float kMaxDelta = 0.1f;

    std::unique_ptr<engine::Window> window;
    Clock::time_point last;
    bool started = false;
    float delta = kFirstDelta;
    bool screenshotOk = false;
};
}  // namespace

std::unique_ptr<FrameRunner> CreateWindowedRunner(const AppOptions& options, std::string& error) {
    engine::Window::Options w;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    auto window = engine::Window::Open(w, error);
    if (!window) return nullptr;
    return std::make_unique<WindowedRunner>(std::move(window));
}
