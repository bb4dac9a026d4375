#pragma once
#include <functional>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopup.h"

// The new-fighter announcement: the fighter just bought or unlocked turns on a pedestal under
// its name. Only its own button closes it (the back key leaves it open); FINISH hears 1 once it
// is off the stack.
class UIPopup_GetCharacter : public UIPopup {
public:
    void Open(int no, std::function<void(int)> finish);
    // The button: a click, the close, then FINISH.
    void OnClose();
    void ClosePopup() override;

    engine::Ref<engine::Node> characterPos;
    engine::Ref<engine::ui::Text> characterName;
    engine::Ref<engine::ui::Button> buttonOK;
    engine::Ref<engine::Node> createCharacter;
    std::function<void(int)> finishCallback;
    int characterNo = 0;

    void Awake() override;

private:
    void ShowGold();
};
