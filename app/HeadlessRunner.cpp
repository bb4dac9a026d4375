#include "Runners.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {
class HeadlessRunner : public FrameRunner {
public:
    bool Frame() override {
        engine::World::Get().Step(kDelta);
        return !engine::Application::quitRequested();
    }
    bool Screenshot(const std::string& path) override {
        engine::Log::Error("screenshot " + path + ": there is no window in headless mode; run without --headless");
        return false;
    }
    float FrameDelta() const override { return kDelta; }

private:
    static constexpr float kDelta = 1.0f / 60.0f;
};
}  // namespace

std::unique_ptr<FrameRunner> CreateHeadlessRunner(const AppOptions&) { return std::make_unique<HeadlessRunner>(); }
