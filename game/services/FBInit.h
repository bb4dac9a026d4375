#pragma once
#include <map>
#include <optional>
#include <string>

#include "game/core/SceneSingleton.h"

// App-event analytics: initialised once at start-up, then named events with text parameters.
// Events sent before initialisation are dropped silently.
class FBInit : public SceneSingleton<FBInit> {
public:
    void InitFB();
    void LogEvent(const std::string& logEvent, std::optional<float> valueToSum = std::nullopt,
                  const std::map<std::string, std::string>& parameters = {});
    bool IsInitialized() const { return initialized; }

    // The event reported when the app is activated.
    static constexpr const char* kActivateApp = "fb_mobile_activate_app";

private:
    bool initialized = false;
};
