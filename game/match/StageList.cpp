/*
 * Keeps a loaded arena or the town as a child of this node and remembers its StageInfo in
 * selectStage. Both public loaders first empty the node, then check that a template exists, and
 * hand it to Load, which instantiates it, resets its local position and rotation, activates it and
 * looks for StageInfo on its root. A refused index or an empty template therefore still takes the
 * previous stage away and returns null.
 */
#include "game/match/StageList.h"

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "game/match/StageInfo.h"

namespace {
const engine::Registration<StageList> reg("StageList", [](auto& f) {
    f.Field("stageList", &StageList::stageList).Field("stageTown", &StageList::stageTown);
});
}  // namespace

StageInfo* StageList::LoadStage(int stageIndex) {
    DestroyLoaded();
    if (!IsStageInfo(stageIndex)) {
        engine::Log::Error("StageList: no arena " + std::to_string(stageIndex) + " (there are " +
                           std::to_string(stageList.size()) + ")");
        return nullptr;
    }
    // Arena numbers start at 1, so arena 1 reads entry 0; the range check above keeps the
    // subtraction from going below zero.
    const engine::TemplateRef& stage = stageList[static_cast<size_t>(stageIndex - 1)];
    if (!stage) {
        engine::Log::Error("StageList: arena " + std::to_string(stageIndex) + " has no template");
        return nullptr;
    }
    return Load(stage);
}

StageInfo* StageList::LoadTownStage() {
    DestroyLoaded();
    if (!stageTown) {
        engine::Log::Error("StageList: no town template");
        return nullptr;
    }
    return Load(stageTown);
}

void StageList::ClearStage() {
    // The stage takes its gems off the field while it still exists, so this must come before
    // DestroyLoaded.
    if (StageInfo* stage = selectStage.get()) stage->ClearStage();
    DestroyLoaded();
}

bool StageList::IsStageInfo(int stageNo) const {
    return stageNo >= 1 && stageNo <= static_cast<int>(stageList.size());
}

void StageList::Start() {
    ClearStage();
}

void StageList::DestroyLoaded() {
    engine::Node& root = node();
    // Counts down so that the indices still to be visited stay valid if a child leaves the list.
    for (int i = root.childCount() - 1; i >= 0; --i) {
        engine::Node* child = root.child(i);
        // Out of play at once: the old arena's triggers and routines must not act on the new one's
        // first frame; the memory goes at the end of the frame.
        child->SetActive(false);
        engine::Destroy(child);
    }
}

StageInfo* StageList::Load(const engine::TemplateRef& stage) {
    engine::Node* instance = engine::Instantiate(stage.name, &node());
    if (!instance) return nullptr;
    instance->SetLocalPosition({0, 0, 0});
    instance->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    instance->SetActive(true);
    auto* info = instance->GetComponent<StageInfo>();
    if (!info) {
        engine::Log::Error("StageList: template '" + stage.name + "' has no StageInfo at its root");
        return nullptr;
    }
    selectStage = info;
    return info;
}
