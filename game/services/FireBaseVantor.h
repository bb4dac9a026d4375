/*
 * Gives callers such as the ad manager an analytics object whose calls have no effect.
 */
#pragma once
#include <string>

#include "game/core/SceneSingleton.h"

// A second analytics wrapper; it accepts every call and keeps nothing.
class FireBaseVantor : public SceneSingleton<FireBaseVantor> {
public:
    void Init() override {}
    void LogEvent(const std::string&) {}
    void LogEvent(const std::string&, const std::string&, long long) {}
    // Needed beside the long long and double overloads: an int argument would convert equally well
    // to either and be ambiguous.
    void LogEvent(const std::string&, const std::string&, int) {}
    void LogEvent(const std::string&, const std::string&, const std::string&) {}
    void LogEvent(const std::string&, const std::string&, double) {}
    void SetUserProperty(const std::string&, const std::string&) {}

    bool firebaseInit = false;
};
