#include "engine/ui/EventSystem.h"
#include "tests/support/FreshGame.h"

namespace {
// No pointer holds a widget and nothing has focus.
const FreshGame::Part part(FreshGame::Part::When::AfterTheWorld, [] { engine::ui::EventSystem::Reset(); });
}  // namespace
