#include <memory>

#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "tests/support/FreshGame.h"

namespace {
// A new machine has an empty preferences store (kept in memory: tests never touch the user's
// own) and the shipped settings.
const FreshGame::Part part(
    FreshGame::Part::When::AfterTheWorld, [] {},
    [] {
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        engine::Settings::Use(nullptr);
    });
}  // namespace
