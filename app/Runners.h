#pragma once
#include <memory>
#include <string>

#include "AppOptions.h"
#include "FrameRunner.h"

// Fixed 1/60 s frames, no window, no audio device.
std::unique_ptr<FrameRunner> CreateHeadlessRunner(const AppOptions& options);
// A real window with an OpenGL context; nullptr with ERROR when none can be opened.
std::unique_ptr<FrameRunner> CreateWindowedRunner(const AppOptions& options, std::string& error);
