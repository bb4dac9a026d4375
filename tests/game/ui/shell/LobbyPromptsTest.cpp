/*
 * Exercises two lobby prompts, the nickname editor and the rate prompt, together with the store
 * page address the latter opens. Each nickname test opens the editor, types into its field and
 * confirms or cancels, then compares the field, the profile and the number of rename posts. The
 * fixture registers a bus listener for those posts and replaces the address opener, which TearDown
 * must clear because it captures the fixture.
 */
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Templates.h"
#include "game/online/StoreReviewPage.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopup_ChangeNickName.h"
#include "game/ui/UIPopup_Rate.h"

namespace {

// The game's UI template with its nickname editor and rate prompt; the ChangeNickName posts and
// the addresses opened are recorded.
class LobbyPromptsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::Node* root = engine::Instantiate("UI");
        ASSERT_NE(root, nullptr);
        popups = root->GetComponent<UIManager>()->GetPopup();
        ASSERT_NE(popups, nullptr);
        popups->Init();
        nick = popups->Pop_ChangeNickName->GetComponent<UIPopup_ChangeNickName>();
        rate = popups->Popup_Rate->GetComponent<UIPopup_Rate>();
        // The checks run left to right, so a missing nickname popup fails here instead of being
        // dereferenced.
        ASSERT_TRUE(nick && nick->inputNickName && rate);
        UIMessageProcess::GetOrCreate()->AddListener(listener);
        engine::Application::openUrl = [this](const std::string& url) { opened.push_back(url); };
    }
    void TearDown() override { engine::Application::openUrl = nullptr; }

    // Empties the field, then inserts the text as typing would, so the field's symbol filter
    // applies to it.
    void Type(const std::u32string& typed) {
        nick->inputNickName->SetText("");
        nick->inputNickName->Insert(typed);
    }
    bool NickOpen() const { return popups->Pop_ChangeNickName->activeSelf(); }

    UIPopupManager* popups = nullptr;
    UIPopup_ChangeNickName* nick = nullptr;
    UIPopup_Rate* rate = nullptr;
    int renamed = 0;
    OnMessage listener = [this](const UIMessage& m) {
        // The comparison adds 1 for a rename and 0 for other messages.
        renamed += m.messageID == UIMessageDefine::ChangeNickName;
    };
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(LobbyPromptsTest, NicknameFieldDropsOnlyTheListedSymbols) {
    popups->OpenPopup_ChangeNickName();
    EXPECT_EQ(nick->inputNickName->text, "Player");
    // Symbols sit between consecutive letters, so a lost letter or a kept symbol shows up at its
    // place. Space, hyphen, underscore, dot, comma, brackets, braces, backtick and Hangul have to
    // survive.
    Type(U"a~b!c@d#e$f%g^h&i*j(k)l=m+n|o\\p/q:r;s?t\"u<v>w'x y-z_.,[]{}`대시");
    EXPECT_EQ(nick->inputNickName->text, "abcdefghijklmnopqrstuvwx y-z_.,[]{}`대시");
}

TEST_F(LobbyPromptsTest, NicknameOfFourteenCharactersIsStoredAndPosted) {
    struct Case {
        const char* name;
        std::u32string typed;
        bool stored;
    };
    // The limit counts characters, not bytes: 14 Hangul take 42 bytes in UTF-8 and are stored,
    // while 15 letters take only 15 bytes and are refused.
    const Case cases[] = {
        {"empty", U"", false},
        {"15 letters", U"ABCDEFGHIJKLMNO", false},
        {"15 Hangul", U"가나다라마바사아자차카타파하가", false},
        {"14 Hangul (42 bytes)", U"가나다라마바사아자차카타파하", true},
        {"14 letters", U"ABCDEFGHIJKLMN", true},
        {"one letter", U"Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names stored by earlier cases carry over, so each case compares with the name and post
        // count it started from.
        const std::string before = Profile()->GetNickName();
        const int posts = renamed;
        popups->OpenPopup_ChangeNickName();
        Type(c.typed);
        const std::string typed = nick->inputNickName->text;
        nick->OnOK();
        EXPECT_EQ(NickOpen(), !c.stored);
        EXPECT_EQ(Profile()->GetNickName(), c.stored ? typed : before);
        EXPECT_EQ(renamed, posts + (c.stored ? 1 : 0));
        // A refused name leaves the editor open; it has to be closed before the next case opens it
        // again.
        if (NickOpen()) nick->OnCancel();
        ASSERT_FALSE(NickOpen());
    }
    // Saved at once: the next start reads it.
    FreshGame::Restart();
    UserDataManager::GetOrCreate()->Load();
    // "Z" is the last case stored. The profile is fetched anew, since the restart replaces the
    // game objects.
    EXPECT_EQ(UserDataManager::instance()->GetNickName(), "Z");
}

TEST_F(LobbyPromptsTest, UnchangedNicknameOrCancelClosesWithoutAPost) {
    popups->OpenPopup_ChangeNickName();
    // The field still holds "Player", so confirming closes the editor but posts nothing.
    nick->OnOK();
    EXPECT_FALSE(NickOpen());
    popups->OpenPopup_ChangeNickName();
    Type(U"Other");
    nick->OnCancel();
    EXPECT_FALSE(NickOpen());
    EXPECT_EQ(Profile()->GetNickName(), "Player");
    EXPECT_EQ(renamed, 0);
}

TEST_F(LobbyPromptsTest, RateNowOpensTheStorePageAndIsNotAskedAgain) {
    auto settings = std::make_unique<engine::MemorySettings>();
    settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
    settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
    settings->values["storeUrl"] = "https://store.example";
    // The ampersand would start a new query parameter in the address, so it must arrive encoded as
    // %26.
    settings->values["appPackageId"] = "com.example.game&x";
    engine::Settings::Use(std::move(settings));

    popups->OpenPopup_Rate();
    rate->OnClosePopup();  // Later
    // Choosing later leaves the state at 0; only opening the page sets it to 1.
    EXPECT_EQ(Profile()->GetReviewState(), 0);
    popups->OpenPopup_Rate();
    rate->OnReview();
    EXPECT_FALSE(popups->Popup_Rate->activeSelf());
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://store.example/store/apps/details?id=com.example.game%26x"}));
    EXPECT_EQ(Profile()->GetReviewState(), 1);
}

// Without a store address and package id the page address is empty, and Open reports false without
// calling the opener.
TEST_F(LobbyPromptsTest, StorePageNeedsBothSettings) {
    // The fixture's settings hold the keys only.
    EXPECT_EQ(StoreReviewPage::Address(), "");
    EXPECT_FALSE(StoreReviewPage::Open());
    EXPECT_TRUE(opened.empty());
}
