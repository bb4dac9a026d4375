#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/ui/UIMessage.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UIScrollItem_Stage.h"

// The stage choice of the lobby's Play button: one item per stage of the tables, with its
// picture, the progress on the current stage and the overlays of stages not yet playable. A tap
// on a playable stage posts StartPlay; the popup answers it by closing and starting step 1.
class UIPopup_StageSelect : public UIPopup {
public:
    // Builds the items once, in the tables' stage order.
    void InitList();
    void Open();
    void ProcessMessage(const UIMessage& message);
    // The select button of the panel: the click sound only.
    void OnSelect();
    // The close button: the click sound, then the popup layer closes the popup.
    void OnClosePopup() override;
    // The lobby comes back: its fighter, the gold display, the grade widget and the chest box.
    void ClosePopup() override;

    // The item of stage STAGENO (the tables' number), or none.
    UIScrollItem_Stage* FindStage(int stageNo) const;

    engine::Ref<engine::Node> contentsParent;
    engine::TemplateRef item;
    engine::Ref<engine::ui::Button> buttonClose;
    engine::Ref<engine::ui::Button> buttonSelect;
    // Distance between the centres of neighbouring items in the row, in canvas units.
    float itemSpacing = 140;
    std::vector<engine::Ref<UIScrollItem_Stage>> itemList;
    std::vector<engine::Ref<UIScrollItem_Stage>> itemListSort;
    engine::Ref<UIScrollItem_Stage> selectItem;
    bool init = false;

    void Awake() override;
    void OnDestroy() override;
};
