/*
 * Puts the game's global state back to a fresh start between tests. Part objects register
 * callbacks, and Run calls them around the reset of the engine and the singletons, in a fixed
 * order. Restart keeps the clock and the user data folder as they are, while Reset restores those
 * too.
 */
#include "tests/support/FreshGame.h"

#include <random>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Random.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "game/core/SingletonRegistry.h"

namespace {
struct Registered {
    FreshGame::Part::When when;
    void (*restart)();
    void (*newMachine)();
};

std::vector<Registered>& Parts() {
    // A local static is built on first use, so Part objects in other source files can register
    // during static initialization, whatever their order.
    static std::vector<Registered> parts;
    return parts;
}

void RunParts(FreshGame::Part::When when, bool newMachine) {
    for (const Registered& p : Parts()) {
        if (p.when != when) continue;
        p.restart();
        // The newMachine callback may be null; restart is called unchecked, so each part must
        // supply it.
        if (newMachine && p.newMachine) p.newMachine();
    }
}

void Run(bool newMachine) {
    // Work in flight goes first, so that nothing reports into the world while it is torn down.
    RunParts(FreshGame::Part::When::BeforeTheWorld, newMachine);
    engine::World::Reset();
    engine::Application::ResetForTests();
    SingletonRegistry::ResetAll();
    // A fixed seed makes each run draw the same random sequence.
    engine::Random::Seed(std::mt19937_64::default_seed);
    if (newMachine) {
        engine::WallClock::UseRealClock();
        engine::Content::SetUserDataDir("");
    }
    RunParts(FreshGame::Part::When::AfterTheWorld, newMachine);
}
}  // namespace

FreshGame::Part::Part(When when, void (*restart)(), void (*newMachine)()) {
    Parts().push_back({when, restart, newMachine});
}

void FreshGame::Restart() {
    Run(false);
}

void FreshGame::Reset() {
    Run(true);
}
