#pragma once
#include <functional>

namespace engine {

// Whether the machine has a network to talk to: any interface besides loopback that the system
// reports as up. Tests and headless runs replace the probe to play the offline paths; the
// environment variable ARENA_NETWORK ("online" or "offline") overrides the system's answer, so a
// scripted run behaves the same on a machine without any network (CI sandboxes).
class Network {
public:
    static bool IsReachable();

    // Replaces the system probe; an empty function puts the system's back.
    static void SetProbeForTests(std::function<bool()> probe);
};

}  // namespace engine
