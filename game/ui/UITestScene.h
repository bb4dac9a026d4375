#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

// The behaviour of the UI test scene (scenes/uitest.json), a bench for the toolkit and for
// scripted checks: a tap counter, a gauge filled a quarter per tap, a nickname field with the
// game's nickname rules and a greeting, and a scroll list built from an item template.
class UITestScene : public engine::Component {
public:
    engine::Ref<engine::ui::Button> tapButton;
    engine::Ref<engine::ui::Text> tapLabel;
    engine::Ref<engine::ui::Button> fillButton;
    engine::Ref<engine::ui::Image> fillImage;
    engine::Ref<engine::ui::Text> fillLabel;
    engine::Ref<engine::ui::InputField> nameField;
    engine::Ref<engine::ui::Button> submitButton;
    engine::Ref<engine::ui::Text> greeting;
    engine::Ref<engine::ui::ScrollRect> list;
    engine::Ref<engine::ui::Text> listLabel;
    engine::TemplateRef itemTemplate;
    int itemCount = 20;
    float itemHeight = 64;
    float itemSpacing = 8;

    // The nickname rule: these punctuation characters are refused, everything else is taken.
    static char32_t ValidateNickname(const std::string& text, int charIndex, char32_t added);

    void Awake() override;

private:
    void OnTap();
    void OnFill();
    void OnSubmit();
    void BuildList();
    int taps = 0;
};
