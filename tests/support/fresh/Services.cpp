#include <memory>

#include "engine/services/Analytics.h"
#include "engine/services/Dialog.h"
#include "engine/services/SponsoredVideo.h"
#include "tests/support/FreshGame.h"

namespace {
// No dialog waits or is answered ahead, no ad loads or plays and no outcome is forced; analytics events stay
// in memory, out of the user's folder.
const FreshGame::Part part(
    FreshGame::Part::When::AfterTheWorld,
    [] {
        engine::Dialog::ResetForTests();
        engine::SponsoredVideo::ResetForTests();
    },
    [] { engine::Analytics::SetSink(std::make_unique<engine::MemoryAnalyticsSink>()); });
}  // namespace
