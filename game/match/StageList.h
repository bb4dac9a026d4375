#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"

class StageInfo;

// The arena templates and the town; keeps exactly one instance loaded under its own node.
class StageList : public SceneSingleton<StageList> {
public:
    // Arena STAGEINDEX (1-based), or none outside the templates (the loaded one then stays).
    StageInfo* LoadStage(int stageIndex);
    StageInfo* LoadTownStage();
    void ClearStage();
    StageInfo* GetCurrentStage() const { return selectStage.get(); }
    bool IsStageInfo(int stageNo) const;

    std::vector<engine::TemplateRef> stageList;  // arena n is entry n - 1
    engine::TemplateRef stageTown;
    engine::Ref<StageInfo> selectStage;

protected:
    void Start() override;

private:
    void DestroyLoaded();
    StageInfo* Load(const engine::TemplateRef& stage);
};
