#pragma once
#include <functional>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopup.h"

enum class UIPopupOKStype : int { OKOnly = 0, OKCancel = 1 };

// The generic message box: a localized text with an OK button, or OK and Cancel. The callback
// gets 1 for OK and 0 for Cancel, after the box has closed, so it may open another popup.
class UIPopup_Notice : public UIPopup {
public:
    void Open(UIPopupOKStype type, int stringCode, std::function<void(int)> callback);
    void OnOK();
    void OnCancel();

    engine::Ref<engine::ui::Text> notice;
    engine::Ref<engine::Node> OKOnly;
    engine::Ref<engine::Node> OKCancel;
    // The buttons of the two groups (OK alone; OK and Cancel).
    engine::Ref<engine::ui::Button> buttonOK, buttonOK2, buttonCancel;
    std::function<void(int)> callbackResult;

    void Awake() override;

private:
    void Finish(int result);
};
