#include "engine/net/Http.h"
#include "tests/support/FreshGame.h"

namespace {
// Transfers stop before the world goes, so none completes into a torn-down scene.
const FreshGame::Part part(FreshGame::Part::When::BeforeTheWorld, [] { engine::Http::CancelAll(); });
}  // namespace
