/*
 * Drives a text field through taps, keys, typed text and input-method composition, and compares
 * the stored text with what the label shows. Events go in either directly through EventSystem or
 * through Input, where they reach the focused field when a frame runs. A field must have focus to
 * accept typing, so each test first taps or activates it.
 */
#include <regex>

#include "UITestUtil.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace uitest {

class InputFieldTest : public UIFixture {
protected:
    void SetUp() override {
        // Must come first: it sets up the root that the widgets below are attached to.
        UIFixture::SetUp();
        Node* f = Widget(root, "Field", {0, 0}, {300, 60});
        Node* label = Widget(f, "Text", {0, 0}, {280, 50}, false);
        shown = label->AddComponent<Text>();
        Node* hint = Widget(f, "Placeholder", {0, 0}, {280, 50}, false);
        field = f->AddComponent<InputField>();
        field->textComponent = shown;
        field->placeholder = hint->AddComponent<Text>();
        // Done after the label and placeholder are connected, so the empty text can be reflected
        // in both.
        field->SetText("");
    }
    InputField* field = nullptr;
    Text* shown = nullptr;
};

TEST_F(InputFieldTest, TapFocusesAndTypingInsertsAtTheCaret) {
    EventSystem::TextInput("ignored");  // nothing has focus yet
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(field->placeholder->node().activeSelf());
    Tap(CentreOf(&field->node()));
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(Input::textInputActive());
    EventSystem::TextInput("Kim 김");
    EXPECT_EQ(field->text, "Kim 김");
    EXPECT_EQ(shown->text, "Kim 김");
    EXPECT_FALSE(field->placeholder->node().activeSelf());
    // The caret starts after five characters; two steps left put it at 3, between "m" and the
    // space. The syllable takes three bytes in UTF-8, so a caret that moved by bytes would stop
    // inside it.
    EventSystem::Key("LeftArrow");
    EventSystem::Key("LeftArrow");
    EventSystem::TextInput("!");
    EXPECT_EQ(field->text, "Kim! 김");
    EventSystem::Key("End");
    EventSystem::Key("Backspace");  // a Hangul syllable is one character
    EXPECT_EQ(field->text, "Kim! ");
    // A tap elsewhere ends editing and reports the text.
    std::string ended;
    field->onEndEdit.push_back([&](const std::string& t) { ended = t; });
    Tap(Screen({500, 300}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, "Kim! ");
    EventSystem::TextInput("x");
    EXPECT_EQ(field->text, "Kim! ");
}

TEST_F(InputFieldTest, ValidationDropsRejectedCharactersAndTheLimitHolds) {
    // The nickname rule: these punctuation characters are rejected, everything else goes in.
    const std::regex banned(R"([~!@\#$%^&*\()\=+|\\/:;?"<>'])");
    // Returns the character to insert, or 0 to drop it. The regex works on single bytes, so any
    // character beyond ASCII is tested as "a", which the rule allows.
    field->onValidateInput = [&](const std::string&, int, char32_t c) -> char32_t {
        std::string s = c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("a");
        return std::regex_match(s, banned) ? 0 : c;
    };
    field->characterLimit = 8;
    field->ActivateInputField();
    struct Case {
        const char* typed;
        const char* want;
    };
    // The cases build on one another in the same field. After the third the text has 3 + 2 + 3 = 8
    // characters, though 12 bytes, so the limit counts characters.
    const Case cases[] = {
        {"a!b@c", "abc"},
        {"(\"'<>)", "abc"},
        {"한글_-.", "abc한글_-."},
        {"xyz", "abc한글_-."},  // at the limit: dropped
    };
    for (const Case& c : cases) {
        EventSystem::TextInput(c.typed);
        EXPECT_EQ(field->text, c.want) << "after typing " << c.typed;
    }
    // Control characters are keys, never text; setting the text directly cuts it to the limit.
    field->SetText("");
    // The validator above would let tab and delete through, so the field itself has to drop them.
    EventSystem::TextInput("a\tb\x7f");
    EXPECT_EQ(field->text, "ab");
    field->SetText("123456789012");
    EXPECT_EQ(field->text, "12345678");
}

TEST_F(InputFieldTest, CompositionShowsAtTheCaretUntilCommitted) {
    field->ActivateInputField();
    EventSystem::TextInput("ab");
    EventSystem::TextEditing("한");
    EXPECT_EQ(field->text, "ab");
    EXPECT_EQ(shown->text, "ab한");
    EventSystem::TextInput("한");
    EXPECT_EQ(field->text, "ab한");
    EXPECT_EQ(field->composition(), "");
}

TEST_F(InputFieldTest, CompositionFromThePlatformReachesTheFocusedField) {
    field->ActivateInputField();
    // Waits in Input until the next frame hands it to the field.
    Input::InjectComposition("하");
    Frames(1);
    EXPECT_EQ(shown->text, "하");
    EXPECT_EQ(field->text, "");
    // A commit arrives as an emptied composition followed by the final text, both within one
    // frame.
    Input::InjectComposition("");
    Input::InjectText("한");
    Frames(1);
    EXPECT_EQ(field->text, "한");
    EXPECT_EQ(field->composition(), "");
}

}  // namespace uitest
