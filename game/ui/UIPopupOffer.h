#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// A popup that offers something for a rewarded video and answers its caller: 1 when the offer was
// taken (the popup closes), 0 when the video failed (the popup stays for another try and the
// caller keeps listening), -1 when declined.
class UIPopupOffer : public UIPopup {
public:
    std::function<void(int)> callbackResult;

protected:
    // Tells the caller RESULT; with CLOSE the popup closes first and the caller is told once only.
    void Answer(int result, bool close);
};
