/*
 * Checks how on-screen labels get their wording, using a word table of two ids in Korean and
 * English. A UILocalize joins the LocalizeManager's list when it is created, fills its Text from
 * the table on its first update, and is filled again at once when the manager changes the
 * language. The boot label is separate: it carries its own texts and picks one by the system
 * locale. The manager, the table and the language setting are shared, so each test starts from a
 * fresh game with the words added again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/data/TableManager.h"
#include "game/online/InitLoadingLocalize.h"
#include "game/online/LocalizeManager.h"
#include "game/online/UILocalize.h"
#include "game/profile/UserDataManager.h"
#include "tests/support/FreshGame.h"

namespace {
using engine::Node;
using engine::ui::Text;

class LocalizationTest : public ::testing::Test {
protected:
    // Ids 1 and 2 exist and 99 does not; the tests use 99 as the missing word. The language is set
    // explicitly so that the result does not depend on the machine's own.
    void SetUp() override {
        AddWord(1, {"확인", 30}, {"OK", 28});
        AddWord(2, {"닫기", 0}, {"Close", 26});
        UserDataManager::GetOrCreate()->SetLanguageState(LanguageType::ENG);
    }
    FreshGame fresh;
    static void AddWord(int id, LanguageInfo kor, LanguageInfo eng) {
        LanguageData d;
        d.ID = id;
        d.Data[static_cast<size_t>(LanguageType::KOR)] = std::move(kor);
        // The language's enum value is the index into Data, so the two entries can be filled in
        // any order.
        d.Data[static_cast<size_t>(LanguageType::ENG)] = std::move(eng);
        TableManager::GetOrCreate()->LanguageList.TryAdd(id,
                                                         std::make_shared<const LanguageData>(std::move(d)));
    }
    // A label with scene text "scene" and size 20 carrying WordCode CODE.
    static Text* Label(const std::string& name, int code, bool withText = true) {
        Node* n = Node::Create(name);
        Text* t = nullptr;
        if (withText) {
            t = n->AddComponent<Text>();
            t->text = "scene";
            t->fontSize = 20;
        }
        // The code is set after the component is added. That is early enough, because the label
        // reads it only at its first update.
        n->AddComponent<UILocalize>()->WordCode = code;
        return t;
    }
    static void Frame() { engine::World::Get().Step(1.0f / 60); }
};

TEST_F(LocalizationTest, LabelsFillInOnFirstUpdateAndRefillOnLanguageChange) {
    Text* ok = Label("Ok", 1);
    Text* close = Label("Close", 2);
    Text* unknown = Label("Unknown", 99);
    ASSERT_EQ(LocalizeManager::instance()->itemList.size(), 3u);
    // The list keeps the order of creation, so the second label made is at index 1.
    EXPECT_EQ(LocalizeManager::instance()->itemList[1].get(), close->node().GetComponent<UILocalize>());
    EXPECT_EQ(ok->text, "scene");  // nothing before the first update
    Frame();
    EXPECT_EQ(ok->text, "OK");
    EXPECT_EQ(ok->fontSize, 28);
    EXPECT_EQ(close->text, "Close");

    LocalizeManager::instance()->ChangeLanguage(LanguageType::KOR);
    // No frame runs in between: ChangeLanguage refills the labels before it returns.
    EXPECT_EQ(ok->text, "확인");
    EXPECT_EQ(ok->fontSize, 30);
    EXPECT_EQ(close->text, "닫기");
    EXPECT_EQ(close->fontSize, 0);  // the table gives no size
    EXPECT_EQ(close->effectiveFontSize(), Text::kDefaultFontSize);
    // A text id missing from the table leaves the label as the scene made it.
    EXPECT_EQ(unknown->text, "scene");
    EXPECT_EQ(unknown->fontSize, 20);

    LocalizeManager::instance()->ChangeLanguage(LanguageType::ENG);
    EXPECT_EQ(ok->text, "OK");
    EXPECT_EQ(close->fontSize, 26);
}

TEST_F(LocalizationTest, ALabelWithoutATextWidgetLogsAndOthersStillRefill) {
    engine::LogCapture log;
    // Created first, so the label without a Text comes ahead of the good one in the list and would
    // hold it up if the failure stopped the pass.
    Label("Bare", 1, false);
    Text* ok = Label("Ok", 1);
    Frame();
    EXPECT_TRUE(log.Contains("SetLanguage Get Text is Null"));
    EXPECT_EQ(ok->text, "OK");
    // A destroyed label is skipped, not dereferenced.
    engine::DestroyImmediate(&ok->node());
    LocalizeManager::instance()->ChangeLanguage(LanguageType::KOR);
    // The destroyed label's entry stays in the list, so code that walks the list must expect
    // entries whose label is gone.
    EXPECT_EQ(LocalizeManager::instance()->itemList.size(), 2u);
    // A missing word logs nothing.
    log.Clear();
    Label("Unknown", 99);
    Frame();
    EXPECT_FALSE(log.Contains("SetLanguage Get Text is Null"));
}

TEST_F(LocalizationTest, BootLabelShowsTheSystemLanguagesText) {
    const char* saved = std::getenv("LC_ALL");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
    // After that the pointer only tells whether the variable was set at all.
    std::string keep = saved ? saved : "";
    struct Case {
        const char* locale;
        std::vector<LocalizeInfo> texts;
        const char* want;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", {{LanguageType::ENG, "Loading"}, {LanguageType::KOR, "로딩 중"}}, "로딩 중"},
        {"en_US.UTF-8", {{LanguageType::ENG, "Loading"}, {LanguageType::KOR, "로딩 중"}}, "Loading"},
        {"ko_KR.UTF-8",
         {{LanguageType::KOR, "첫째"}, {LanguageType::KOR, "둘째"}},
         "둘째"},                                                    // the last match wins
        {"fr_FR.UTF-8", {{LanguageType::KOR, "로딩 중"}}, "scene"},  // no match: scene text
    };
    for (const Case& c : cases) {
        // Set before the label's first frame, in which it chooses its text.
        setenv("LC_ALL", c.locale, 1);
        Node* n = Node::Create("Loading");
        auto* t = n->AddComponent<Text>();
        t->text = "scene";
        n->AddComponent<InitLoadingLocalize>()->text = c.texts;
        Frame();
        // EXPECT rather than ASSERT, so a failing case still reaches the code after the loop that
        // restores the locale.
        EXPECT_EQ(t->text, c.want) << c.locale;
        engine::DestroyImmediate(n);
    }
    // A variable that was not set before is removed again, since an empty LC_ALL is not the same
    // as none.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
