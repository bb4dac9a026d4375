#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// The respawn offer after the player's fighter died. The offer gives up by itself after three
// seconds of game time (answer 0); closing the panel declines it (answer -1).
// FIXME: placeholder panel: the wait gauge, the video button and its rewarded video come with the
// match popups work; until then the offer can only run out or be declined.
class UIPopup_Respawn : public UIPopup {
public:
    static constexpr float kWaitTime = 3.0f;

    void Open(int offerType, int offerAmount, std::function<void(int)> callback);
    // The panel's close button: the player declines.
    void OnClosePopup() override;
    // The match closed the offer (the step ended meanwhile): nobody is answered.
    void ClosePopup() override;

    int type = 0;
    int amount = 0;
    std::function<void(int)> callbackResult;
    float waitLeft = 0;  // seconds of game time before the offer gives up

protected:
    void Update() override;

private:
    void Answer(int result);
};
