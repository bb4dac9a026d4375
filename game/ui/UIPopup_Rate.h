#pragma once
#include "engine/ui/Button.h"
#include "game/ui/UIPopup.h"

// The rate prompt the lobby shows after the first and the third stage are cleared, until the
// player has been asked once. Its review button opens the game's store page (StoreReviewPage);
// its close button is the base close.
class UIPopup_Rate : public UIPopup {
public:
    engine::Ref<engine::ui::Button> buttonReview;

    void OnReview();

    void Awake() override;
};
