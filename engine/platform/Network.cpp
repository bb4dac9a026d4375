/*
 * Tells whether the machine seems to be online without sending anything: a probe set by tests
 * answers first, then an environment variable, then the link states Linux lists under
 * /sys/class/net.
 */
#include "engine/platform/Network.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace engine {

namespace {
std::function<bool()>& Probe() {
    static std::function<bool()> probe;
    return probe;
}

bool SystemReachable() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it("/sys/class/net", ec), end; !ec && it != end; it.increment(ec)) {
        // Loopback exists without any outside connection, so it proves nothing.
        if (it->path().filename() == "lo") continue;
        std::ifstream state(it->path() / "operstate");
        std::string value;
        // Virtual links (tunnels, some drivers) report "unknown" while they carry traffic.
        if (state >> value && (value == "up" || value == "unknown")) return true;
    }
    return false;
}
}  // namespace

bool Network::IsReachable() {
    if (const auto& probe = Probe()) return probe();
    // Any value other than the two below falls through to the system check.
    if (const char* forced = std::getenv("ARENA_NETWORK")) {
        std::string value = forced;
        if (value == "online") return true;
        if (value == "offline") return false;
    }
    return SystemReachable();
}

// An empty function removes the probe again.
void Network::SetProbeForTests(std::function<bool()> probe) {
    Probe() = std::move(probe);
}

}  // namespace engine
