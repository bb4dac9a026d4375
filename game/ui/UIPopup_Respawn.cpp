#include "game/ui/UIPopup_Respawn.h"

#include <utility>

#include "engine/core/Time.h"

void UIPopup_Respawn::Open(int offerType, int offerAmount, std::function<void(int)> callback) {
    type = offerType;
    amount = offerAmount;
    callbackResult = std::move(callback);
    // Only the rewarded-video offer waits; the gem offer has no time limit.
    waitLeft = type == 1 ? kWaitTime : 0;
}

void UIPopup_Respawn::Update() {
    if (waitLeft <= 0) return;
    waitLeft -= engine::Time::deltaTime();
    if (waitLeft <= 0) Answer(0);
}

void UIPopup_Respawn::OnClosePopup() {
    Answer(-1);
}

void UIPopup_Respawn::ClosePopup() {
    waitLeft = 0;
    callbackResult = nullptr;
}

void UIPopup_Respawn::Answer(int result) {
    // The callback is taken first: closing the panel must not answer a second time.
    auto callback = std::exchange(callbackResult, nullptr);
    waitLeft = 0;
    UIPopup::OnClosePopup();
    if (callback) callback(result);
}
