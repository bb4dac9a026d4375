/*
 * Registers an input reset for the after-the-world step of a restart.
 */
#include "engine/input/Input.h"
#include "tests/support/FreshGame.h"

namespace {
const FreshGame::Part part(FreshGame::Part::When::AfterTheWorld, [] { engine::Input::Reset(); });
}  // namespace
