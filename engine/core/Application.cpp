/*
 * Keeps the process-wide quit and pause state and tells the world's components when it changes.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

int Application::targetFrameRate = -1;
bool Application::screenNeverSleeps = false;
bool Application::headless = true;
std::function<void(const std::string&)> Application::openUrl;

void Application::Quit() {
    if (quitting) return;
    // Set before the broadcast, so a component that calls Quit while handling it returns at once;
    // quitFlag follows only when the broadcast is over.
    quitting = true;
    World::Get().BroadcastApplicationQuit();
    quitFlag = true;
}

void Application::SetPaused(bool value) {
    if (paused == value) return;
    paused = value;
    World::Get().BroadcastApplicationPause(value);
}

void Application::OpenURL(const std::string& url) {
    if (openUrl)
        openUrl(url);
    else
        Log::Info("OpenURL " + url);
}

void Application::ResetForTests() {
    quitting = quitFlag = paused = false;
    targetFrameRate = -1;
    screenNeverSleeps = false;
}

}  // namespace engine
