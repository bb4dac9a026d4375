#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/ChestDraw.h"

// One reward card of the chest popup: face down until picked, then turned over to show gold or
// a fighter's cards, paid into the profile the moment it turns.
class UIItem_ChestReward : public engine::Component {
public:
    void SetInfo(int index, const FindChestInfo& info);
    // The tap: asks the popup to pick this card (SelectChesetItem) while it can be picked.
    void OnSelect();
    // Turns the card over and pays its reward.
    void Select();
    // Whether a card still face down can be picked; revealed cards stay as they are.
    void ShowSelect(bool enable);
    bool IsRevealed() const { return revealed; }
    bool IsCounting() const { return static_cast<bool>(countCo); }

    engine::Ref<engine::Node> selectEnable;
    engine::Ref<engine::Node> selectComplete;
    engine::Ref<engine::Node> Character;
    engine::Ref<engine::ui::Image> CharacterIcon;
    engine::Ref<engine::ui::Text> CharacterAmount;
    engine::Ref<engine::ui::Slider> CharacterLvup;
    engine::Ref<engine::ui::Text> CharacterCardAmount;
    engine::Ref<engine::Node> CharacterUpgradeEnable;
    engine::Ref<engine::Node> Gold;
    engine::Ref<engine::Node> GoldGoods;
    engine::Ref<engine::ui::Text> GoldAmount;
    engine::Ref<engine::ui::Button> button;
    std::shared_ptr<const engine::AudioClip> addCardClip;
    int itemIndex = 0;
    FindChestInfo chestInfo;
    engine::Ref<engine::Node> createGoods;

    static constexpr float kTurnTime = 0.12f;  // seconds per half of the turn

    void Awake() override;

private:
    // The card progress of CARDS against the next level of the fighter at level LV.
    void ShowProgress(int cards, int lv);
    engine::Routine Turn();
    engine::Routine CountCards(int prevAmount, int addAmount, int needAmount, bool isMax);
    bool revealed = false;
    engine::RoutineHandle turnCo;
    engine::RoutineHandle countCo;
};
