#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A single-line text field. A tap focuses it (text input, and the IME, turn on); typed
// characters pass the per-character validation and the length limit before they are inserted at
// the caret. Return ends editing. `textComponent` shows the text (with the IME composition at
// the caret while composing); `placeholder` shows while the text is empty.
class InputField : public Selectable, public IPointerClickHandler, public IFocusable {
public:
    // Returns the character to insert, or 0 to drop it (TEXT is the field's text before it,
    // CHARINDEX the caret position in code points).
    using Validator = std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)>;

    std::string text;
    int characterLimit = 0;  // code points; 0 means no limit
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Validator onValidateInput;
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;
    float caretBlinkRate = 0.85f;  // blinks per second
    Color caretColor{0.2f, 0.2f, 0.2f, 1};

    // Replaces the text (cut to the limit, not validated) and puts the caret at its end.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    // Inserts typed text at the caret as a keyboard would.
    void Insert(const std::u32string& typed);
    void ActivateInputField();
    void DeactivateInputField();
    bool isFocused() const { return focused; }
    int caretPosition() const { return caret; }
    void SetCaretPosition(int position);
    const std::string& composition() const { return compositionText; }

    void OnPointerClick(PointerEventData& data) override;
    void OnFocus() override;
    void OnBlur() override;
    void OnTextInput(const std::u32string& typed) override;
    void OnTextEditing(const std::string& composition) override;
    void OnKey(const std::string& key) override;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    // The caret's quad in world space while focused and visible in its blink; false otherwise.
    bool CaretQuad(double realtime, Vec3 corners[4]);

private:
    void Changed();
    void RefreshDisplay();
    std::u32string codepoints;
    int caret = 0;
    bool focused = false;
    std::string compositionText;
    double focusTime = 0;
};

}  // namespace engine::ui
