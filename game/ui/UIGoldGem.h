#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "game/ui/UINumericChange.h"

// The header's gold counter: an animated number, the label of the last change with its sign,
// and a sparkle with a sound when gold comes in.
class UIGoldGem : public engine::Component {
public:
    void SetGold(int amount);
    // Shows the profile's gold and the change ADDAMOUNT (effect and sound for a gain).
    void RefreshGold(int addAmount);
    void Show(int rank, int gold);
    void SetEnable(bool flag) { enable = flag; }
    engine::Node* GetIconGold() const { return Icon_Gold.get(); }

    static constexpr float kAddLabelSeconds = 5.0f;

    engine::Ref<engine::Node> Gold;
    engine::Ref<engine::ui::Text> Text_Gold;
    engine::Ref<engine::Node> AddGold;
    engine::Ref<engine::ui::Text> Text_AddGold;
    engine::Ref<engine::Node> Icon_Gold;
    engine::Ref<engine::Node> Get_GoldEffect;
    std::shared_ptr<const engine::AudioClip> GetGoldSound;
    bool enable = false;
    // Rank-point display; nothing drives it.
    engine::Ref<engine::Node> Rank, AddRankPoint, Icon_RankPoint, Get_RankPointEffect;
    engine::Ref<engine::ui::Text> Text_RankPoint, Text_AddRankPoint;
    std::shared_ptr<const engine::AudioClip> GetRankPointSound;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine HideAddLabel();
    engine::RoutineHandle hideCo;
};
