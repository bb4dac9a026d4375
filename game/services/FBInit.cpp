/*
 * Opens the analytics sink on demand and forwards app events to it. A failed open leaves
 * initialized false, so a later InitFB tries again.
 */
#include "game/services/FBInit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"

namespace {
const engine::Registration<FBInit> registration("FBInit");
}

void FBInit::InitFB() {
    if (!initialized) {
        if (!engine::Analytics::Sink().Open()) {
            engine::Log::Info("Failed to Initialize the Facebook SDK");
            return;
        }
        initialized = true;
    }
    // Sent on every successful InitFB call, not just the one that opened the sink.
    engine::Analytics::Log("app", kActivateApp, std::nullopt, {});
}

void FBInit::LogEvent(const std::string& logEvent, std::optional<float> valueToSum,
                      const std::map<std::string, std::string>& parameters) {
    if (!initialized) return;
    std::optional<double> value;
    if (valueToSum) value = *valueToSum;
    engine::Analytics::Log("app", logEvent, value, parameters);
}
