/*
 * Edits a line of text and keeps its on-screen Text and placeholder in step. Input and focus
 * changes arrive through the IFocusable callbacks; edits change the code points first, then
 * rebuild the UTF-8 text, refresh the display and notify listeners. The text field is public and
 * may be written directly, so Insert, OnKey and OnFocus compare it with the code points and decode
 * it again when they differ. The caret counts code points, not bytes, and IME composition stays
 * apart until it is committed.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

const Registration<InputField> inputFieldReg("InputField", [](auto& f) {
    RegisterSelectableFields(f);
    f.Field("text", &InputField::text)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("caretBlinkRate", &InputField::caretBlinkRate)
        .Field("caretColor", &InputField::caretColor);
});

void InputField::Awake() {
    Selectable::Awake();
    SetTextWithoutNotify(text);
}

// Decoding and re-encoding also replaces malformed bytes with U+FFFD, so the stored text may
// differ from the value passed in.
void InputField::SetTextWithoutNotify(const std::string& value) {
    codepoints = DecodeUtf8(value);
    if (characterLimit > 0 && static_cast<int>(codepoints.size()) > characterLimit)
        codepoints.resize(static_cast<size_t>(characterLimit));
    text = EncodeUtf8(codepoints);
    caret = static_cast<int>(codepoints.size());
    RefreshDisplay();
}

void InputField::SetText(const std::string& value) {
    std::string old = text;
    SetTextWithoutNotify(value);
    // Compared after the cut to the limit: with a limit of 3, setting "abcd" over "abc" notifies
    // nobody.
    if (text != old) Changed();
}

void InputField::SetCaretPosition(int position) {
    caret = std::clamp(position, 0, static_cast<int>(codepoints.size()));
    // Restarts the blink, so the caret is visible right after it moves.
    focusTime = Time::realtimeSinceStartup();
}

void InputField::Changed() {
    RefreshDisplay();
    // Iterate over a copy, so a listener may add or remove listeners while it runs.
    auto listeners = onValueChanged;
    for (auto& l : listeners)
        if (l) l(text);
}

void InputField::Insert(const std::u32string& typed) {
    // The text may have been set directly as a field; start from it.
    if (EncodeUtf8(codepoints) != text) {
        codepoints = DecodeUtf8(text);
        caret = std::min(caret, static_cast<int>(codepoints.size()));
    }
    bool changed = false;
    for (char32_t c : typed) {
        if (c < 0x20 || c == 0x7F) continue;  // control characters are keys, not text
        // Checked per character, so a paste fills the remaining room: limit 5, "abcd" and typed
        // "xyz" at the end give "abcdx".
        if (characterLimit > 0 && static_cast<int>(codepoints.size()) >= characterLimit) break;
        if (onValidateInput) {
            // The validator sees the characters already accepted from this same input, with the
            // caret after them.
            c = onValidateInput(EncodeUtf8(codepoints), caret, c);
            if (c == 0) continue;
        }
        codepoints.insert(codepoints.begin() + caret, c);
        ++caret;
        changed = true;
    }
    if (!changed) return;
    text = EncodeUtf8(codepoints);
    focusTime = Time::realtimeSinceStartup();
    // One notification for the whole input, however many characters went in.
    Changed();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    EventSystem::SetFocus(this);
}

void InputField::DeactivateInputField() {
    // Only the holder gives up focus, so disabling this field does not take it from another
    // widget.
    if (EventSystem::focused() == this) EventSystem::SetFocus(nullptr);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnFocus() {
    focused = true;
    if (EncodeUtf8(codepoints) != text) codepoints = DecodeUtf8(text);
    caret = static_cast<int>(codepoints.size());
    focusTime = Time::realtimeSinceStartup();
    RefreshDisplay();
}

void InputField::OnBlur() {
    // Makes onEndEdit fire once per focus, even if blur is reported again.
    if (!focused) return;
    focused = false;
    compositionText.clear();
    RefreshDisplay();
    auto listeners = onEndEdit;
    for (auto& l : listeners)
        if (l) l(text);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::OnTextInput(const std::u32string& typed) {
    // Cleared first, because Insert refreshes the display and would show the composition beside
    // the text that replaces it.
    compositionText.clear();
    Insert(typed);
    // Insert returns early when no character is accepted; the old composition must still leave the
    // display.
    RefreshDisplay();
}

void InputField::OnTextEditing(const std::string& composition) {
    compositionText = composition;
    RefreshDisplay();
}

void InputField::OnKey(const std::string& key) {
    if (EncodeUtf8(codepoints) != text) {
        codepoints = DecodeUtf8(text);
        caret = std::min(caret, static_cast<int>(codepoints.size()));
    }
    int n = static_cast<int>(codepoints.size());
    focusTime = Time::realtimeSinceStartup();
    if (key == "Backspace") {
        if (caret > 0) {
            // The caret sits between characters, so Backspace removes the one before it: "abc"
            // with caret 2 becomes "ac" with caret 1. Delete removes the one at the caret and
            // leaves it in place.
            codepoints.erase(codepoints.begin() + caret - 1);
            --caret;
            text = EncodeUtf8(codepoints);
            Changed();
        }
    } else if (key == "Delete") {
        if (caret < n) {
            codepoints.erase(codepoints.begin() + caret);
            text = EncodeUtf8(codepoints);
            Changed();
        }
    } else if (key == "LeftArrow") {
        caret = std::max(0, caret - 1);
    } else if (key == "RightArrow") {
        caret = std::min(n, caret + 1);
    } else if (key == "Home") {
        caret = 0;
    } else if (key == "End") {
        caret = n;
    } else if (key == "Return" || key == "KeypadEnter" || key == "Escape" || key == "Tab") {
        // The edited text is kept for all of these keys, Escape included.
        DeactivateInputField();
    }
}

void InputField::RefreshDisplay() {
    if (Text* t = textComponent.get()) {
        if (compositionText.empty()) {
            t->text = text;
        } else {
            // Splice into a copy: "ab" with caret 1 and composition "x" shows "axb" while the text
            // stays "ab".
            std::u32string shown = codepoints;
            std::u32string comp = DecodeUtf8(compositionText);
            shown.insert(shown.begin() + std::min(caret, static_cast<int>(shown.size())), comp.begin(),
                         comp.end());
            t->text = EncodeUtf8(shown);
        }
    }
    if (Graphic* p = placeholder.get()) {
        bool show = text.empty() && compositionText.empty();
        // Skips SetActive when the state already matches.
        if (p->node().activeSelf() != show) p->node().SetActive(show);
    }
}

// Skipped during composition, when the shown text differs from the field on purpose.
void InputField::LateUpdate() {
    // Text set directly as a field (by a designer or a script) shows up too.
    if (Text* t = textComponent.get(); t && compositionText.empty() && t->text != text) RefreshDisplay();
}

bool InputField::CaretQuad(double realtime, Vec3 corners[4]) {
    if (!focused) return false;
    Text* t = textComponent.get();
    if (!t || !t->rectTransform()) return false;
    if (caretBlinkRate > 0) {
        // The caret shows for the first half of each cycle. At 0.85 blinks per second, 0.5 s gives
        // phase 0.425, visible, and 1 s gives 0.85, hidden. A rate of 0 or less keeps it solid.
        double phase = std::fmod((realtime - focusTime) * caretBlinkRate, 1.0);
        if (phase >= 0.5) return false;
    }
    const TextLayout& l = t->Layout();
    // Past the composition, which is drawn at the caret, and limited to the last position the
    // layout has; an empty layout gives -1 and no caret.
    int at = std::min(caret + static_cast<int>(DecodeUtf8(compositionText).size()),
                      static_cast<int>(l.carets.size()) - 1);
    if (at < 0) return false;
    Vec2 pen = l.carets[static_cast<size_t>(at)];
    Font* font = Font::Default();
    float ascent = font ? font->Ascent(t->effectiveFontSize()) : t->effectiveFontSize() * 0.8f;
    float descent = font ? font->Descent(t->effectiveFontSize()) : -t->effectiveFontSize() * 0.2f;
    const Mat4& m = t->node().localToWorldMatrix();
    // At font size 20 the caret is 1.6 wide; below 18.75 the minimum of 1.5 applies.
    float w = std::max(1.5f, t->effectiveFontSize() * 0.08f);
    corners[0] = Vec3(m * Vec4(pen.x, pen.y + descent, 0, 1));
    corners[1] = Vec3(m * Vec4(pen.x, pen.y + ascent, 0, 1));
    corners[2] = Vec3(m * Vec4(pen.x + w, pen.y + ascent, 0, 1));
    corners[3] = Vec3(m * Vec4(pen.x + w, pen.y + descent, 0, 1));
    return true;
}

}  // namespace engine::ui
