/*
 * Adds a review button to the shared popup behaviour: a press opens the store page, closes the
 * popup and then marks the profile as asked. With no profile instance the page still opens and
 * nothing is recorded.
 */
#include "game/ui/UIPopup_Rate.h"

#include "engine/core/ComponentRegistry.h"
#include "game/online/StoreReviewPage.h"
#include "game/profile/UserDataManager.h"

namespace {
const engine::Registration<UIPopup_Rate> registration("UIPopup_Rate", [](auto& f) {
    RegisterPopupFields<UIPopup_Rate>(f);
    f.Field("buttonReview", &UIPopup_Rate::buttonReview);
});
}  // namespace

void UIPopup_Rate::Awake() {
    UIPopup::Awake();
    WireTo(buttonReview, &UIPopup_Rate::OnReview);
}

void UIPopup_Rate::OnReview() {
    PlayClick();
    StoreReviewPage::Open();
    OnClosePopup();
    // Asked once is enough: the lobby does not offer the prompt again.
    if (UserDataManager* profile = UserDataManager::instance()) profile->SetReviewState(1);
}
