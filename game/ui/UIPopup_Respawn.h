#pragma once
#include <functional>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopupOffer.h"

// The respawn offer after the player's fighter died. Type 1 (the match's) is a rewarded video
// with a wait gauge: three seconds of game time, then the offer gives up by itself (answer 0).
// Type 2 shows a gem price and has no OK action. The answer comes once: 1 after a watched video,
// 0 when the video failed (the offer stays open) or the time ran out, -1 when declined.
class UIPopup_Respawn : public UIPopupOffer {
public:
    static constexpr float kWaitTime = 3.0f;

    void Open(int offerType, int offerAmount, std::function<void(int)> callback);
    void OnOK();
    void OnCancel();
    // The panel's close button declines, as Cancel does.
    void OnClosePopup() override;
    // The popup layer closes the offer (the step ended meanwhile): the gauge stops, nobody is answered.
    void ClosePopup() override;

    engine::Ref<engine::Node> typeGem;
    engine::Ref<engine::Node> typeADS;
    engine::Ref<engine::ui::Slider> waitGauge;
    engine::Ref<engine::ui::Text> gemAmount;
    engine::Ref<engine::ui::Button> buttonOK;
    engine::Ref<engine::ui::Button> buttonCancel;
    int openType = 0;
    int amount = 0;
    engine::RoutineHandle gaugeCo;

    // Pauses the computer fighters while the video plays (true) and lets them go again; the match
    // sets it.
    std::function<void(bool)> onAICharacterPause;

    bool IsWaiting() const { return waiting; }
    bool IsShowingAds() const { return showingAds; }

    void Awake() override;

private:
    engine::Routine WaitGauge();
    void StopGauge();
    bool waiting = false;
    bool showingAds = false;
};
