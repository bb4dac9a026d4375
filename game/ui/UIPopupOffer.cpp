#include "game/ui/UIPopupOffer.h"

#include <utility>

void UIPopupOffer::Answer(int result, bool close) {
    if (!close) {
        if (auto cb = callbackResult) cb(result);
        return;
    }
    // The callback is taken first: closing the panel must not answer a second time.
    auto callback = std::exchange(callbackResult, nullptr);
    UIPopup::OnClosePopup();
    if (callback) callback(result);
}
