#include "Runners.h"

// Replaced by the SDL/OpenGL runner of the render module.
std::unique_ptr<FrameRunner> CreateWindowedRunner(const AppOptions&, std::string& error) {
    error = "this build has no window support yet; run with --headless";
    return nullptr;
}
