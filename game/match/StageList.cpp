#include "game/match/StageList.h"

#include "game/match/StageInfo.h"

namespace {
const engine::Registration<StageList> reg("StageList", [](auto& f) {
    f.Field("stageList", &StageList::stageList).Field("stageTown", &StageList::stageTown);
});
}  // namespace

StageInfo* StageList::LoadStage(int stageIndex) {
    // TODO(impl)
    (void)stageIndex;
    return nullptr;
}

StageInfo* StageList::LoadTownStage() {
    // TODO(impl)
    return nullptr;
}

void StageList::ClearStage() {
    // TODO(impl)
}

bool StageList::IsStageInfo(int stageNo) const {
    // TODO(impl)
    (void)stageNo;
    return false;
}

void StageList::Start() {
    // TODO(impl)
}
