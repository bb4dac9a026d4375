#include "game/core/SingletonRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
struct Members {
    std::mutex lock;
    std::vector<SingletonRegistry::Reset> resets;
};

Members& All() {
    static Members members;
    return members;
}
}  // namespace

void SingletonRegistry::Join(Reset reset) {
    Members& m = All();
    std::lock_guard<std::mutex> guard(m.lock);
    if (std::find(m.resets.begin(), m.resets.end(), reset) == m.resets.end()) m.resets.push_back(reset);
}

void SingletonRegistry::ResetAll() {
    std::vector<Reset> resets;
    {
        Members& m = All();
        std::lock_guard<std::mutex> guard(m.lock);
        resets = m.resets;
    }
    // Latest first: a manager made on another's first use goes before the one that made it.
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}
