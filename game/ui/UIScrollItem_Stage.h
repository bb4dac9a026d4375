#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/TableRecords.h"

// One stage of the stage select: its picture and name, the step reached on the current stage,
// and the lock or "coming soon" overlay on stages the player cannot start yet.
class UIScrollItem_Stage : public engine::Component {
public:
    // STAGENO is the item's index in the list; INFO the stage's first step record.
    void InitItem(int stageNo, std::shared_ptr<const TableStageInfo> info);
    // Shows the stage as the profile has reached it.
    void RefreshItem();
    // The tap: posts StartPlay for an open, reached stage; nothing while locked or coming soon.
    void OnSelect();
    // Whether a tap would start the stage (neither the lock nor "coming soon" is shown).
    bool IsSelectable() const;
    // The atlas sprite for a resource path such as "UI/Stage/Stage01".
    static std::string StageSprite(const std::string& path);

    engine::Ref<engine::ui::Text> stageName;
    engine::Ref<engine::ui::Image> stageImg;
    engine::Ref<engine::ui::Text> stepInfo;
    engine::Ref<engine::ui::Text> unlockConditionDesc;
    engine::Ref<engine::Node> comingSoon;
    engine::Ref<engine::Node> Lock;
    engine::Ref<engine::ui::Button> button;  // the item's own button when not set

    std::shared_ptr<const TableStageInfo> info;
    int stageNo = 0;

    void Awake() override;
};
