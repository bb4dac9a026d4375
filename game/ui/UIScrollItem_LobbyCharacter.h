#pragma once
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

// One owned fighter in the lobby's fighter list: its model, level and upgrade-ready mark; a tap
// opens the character select on it.
class UIScrollItem_LobbyCharacter : public engine::Component {
public:
    void SetCharacter(int no);
    void RefreshUpgradeInfo();
    void PlayAnim();
    void OnSelect();
    // Returns the model to the pool (when the item goes away).
    void ReleaseModel();

    engine::Ref<engine::Node> characterPos;
    engine::Ref<engine::ui::Text> characterLv;
    engine::Ref<engine::Node> UpgradeEnable;
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::Node> createCharacter;
    int characterNo = 0;

    void Awake() override;
};
