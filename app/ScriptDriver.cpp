#include "ScriptDriver.h"

#include "engine/core/Log.h"

// Replaced by the automation driver of the UI toolkit.
int RunScript(const std::string& path, FrameRunner&) {
    engine::Log::Error(path + ": this build has no script driver yet");
    return 2;
}
