#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

// The base of every popup window. Close buttons call OnClosePopup, which closes the top popup of
// the popup layer; the layer calls ClosePopup on the top popup just before hiding it.
class UIPopup : public engine::Component {
public:
    virtual void OnClosePopup();
    virtual void ClosePopup() {}

    // The panel's close button, if it has one: a click sound, then OnClosePopup.
    engine::Ref<engine::ui::Button> closeButton;

    void Awake() override;

protected:
    // The close button's handler: the click sound, then OnClosePopup.
    void OnCloseButton();
    // Makes a click on BUTTON call HANDLER on this popup (handlers play the click sound first).
    template <class T>
    void WireTo(const engine::Ref<engine::ui::Button>& button, void (T::*handler)()) {
        if (!button) return;
        engine::Ref<T> self(static_cast<T*>(this));
        button->AddListener([self, handler] {
            if (T* t = self.get()) (t->*handler)();
        });
    }
    static void PlayClick();
};

// The popup fields shared by every popup's registration.
template <class T, class F>
void RegisterPopupFields(F& f) {
    f.Field("closeButton", static_cast<engine::Ref<engine::ui::Button> T::*>(&T::closeButton));
}
