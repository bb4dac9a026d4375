/*
 * Runs the character selection popup through listing, selecting, buying and upgrading fighters,
 * comparing its widgets with the profile after each action. The fixture fills the tables and gives
 * the player the starting fighter before it creates the UI. Tests then usually change the profile,
 * open the popup with a mode and a fighter number (-1 names none), tap slots and call the button
 * handlers directly. Taps travel over the UIMessageProcess bus, which the fixture also listens to,
 * so posts can be counted.
 */
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Templates.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopupCharacterSelect.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIScrollItem_Character.h"

namespace {

// The game's UI template over a small catalogue: a fighter for 500 gold (2), one for three rewarded
// videos (3), one after 7 login days (4) and one granted at grade 4 (5), besides the starting one
// (1). Every fighter has three levels: level 2 costs 200 gold and 5 cards, level 3 400 gold and 10.
class CharacterSelectTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TableManager* tables = TableManager::GetOrCreate();
        AddFighter(*tables, 1, ItemPriceType::gold, 0, 1001, 1);
        AddFighter(*tables, 2, ItemPriceType::gold, 500, 1002, 0);
        AddFighter(*tables, 3, ItemPriceType::showAds, 3, 1003, 0);
        AddFighter(*tables, 4, ItemPriceType::dayLogin, 7, 1004, 0);
        // Fighter 5 has the same price of 0 and default flag as the starting fighter; only the
        // unlock level of 4 sets it apart, so neither value alone makes a fighter available.
        AddFighter(*tables, 5, ItemPriceType::gold, 0, 1005, 1, 4);
        // The ids match the description numbers given to fighters 3, 4 and 5 above. Fighters 1 and
        // 2 get no word, as no test reads a description for them.
        AddWord(*tables, 1003, "Watch videos to unlock");
        AddWord(*tables, 1004, "Days left to unlock: ");
        AddWord(*tables, 1005, "Unlocks at grade ");
        Profile()->AddNewCharacter(1);
        Profile()->SetCurrentCharacterNo(1);

        engine::Node* root = engine::Instantiate("UI");
        ASSERT_NE(root, nullptr);
        ui = root->GetComponent<UIManager>();
        ASSERT_NE(ui, nullptr);
        popups = ui->GetPopup();
        ASSERT_NE(popups, nullptr);
        popups->Init();
        select = popups->Pop_CharacterSelect->GetComponent<UIPopupCharacterSelect>();
        ASSERT_NE(select, nullptr);
        // Only the id of each post is kept, in order of arrival. A test that counts posts has to
        // clear the list first, since earlier actions may have added to it.
        UIMessageProcess::GetOrCreate()->AddListener(
            [this](const UIMessage& m) { messages.push_back(m.messageID); });
    }
    static void AddFighter(TableManager& tables, int no, ItemPriceType type, int price, int desc,
                           int isDefault, int unlockLv = 1) {
        auto info = std::make_shared<TableCharacterInfo>();
        info->No = no;
        info->Name = "Fighter " + std::to_string(no);
        info->UI = "UI/Portrait/Fighter0" + std::to_string(no);
        info->PriceType = type;
        info->Price = price;
        info->PriceDesc = desc;
        info->isDefault = isDefault;
        info->UnlockLv = unlockLv;
        tables.CharacterList.TryAdd(no, info);
        auto& levels = tables.CharacterAbilityList[no];
        // A row holds the cost of reaching its own level, so an upgrade from level 1 is priced by
        // the level 2 row: index 1, 200 gold and 5 cards. Level 1 itself costs nothing.
        const int prices[] = {0, 200, 400}, cards[] = {0, 5, 10};
        for (int lv = 1; lv <= 3; ++lv) {
            auto row = std::make_shared<TableCharacterAbilityInfo>();
            row->No = no;
            row->Lv = lv;
            row->PriceType = ItemPriceType::gold;
            row->Price = prices[lv - 1];
            row->upgradeNeedAmount = cards[lv - 1];
            // Gives 100.5, 110.5 and 120.5 for the three levels. The half is exact in a float and
            // shows that the labels keep the decimal.
            row->hp = 100.5f + 10.0f * static_cast<float>(lv - 1);
            row->damage = 10.0f + static_cast<float>(lv - 1);
            levels.push_back(row);
        }
    }
    static void AddWord(TableManager& tables, int id, const std::string& english) {
        auto word = std::make_shared<LanguageData>();
        word->ID = id;
        word->Data[static_cast<size_t>(LanguageType::ENG)] = {english, 26};
        tables.LanguageList.TryAdd(id, word);
    }
    // Raises or lowers the gold to an exact total through the profile's own calls: from 499 to 650
    // adds 151, from 650 to 200 uses 450. An equal target uses 0.
    void SetGold(int gold) {
        int now = Profile()->GetGold();
        if (gold > now)
            Profile()->AddGold(gold - now);
        else
            Profile()->UseGold(now - gold);
    }
    // Searches by fighter number, so tests don't depend on slot positions. Empty references are
    // skipped, and an unknown number gives null.
    UIScrollItem_Character* Slot(int no) {
        for (auto& s : select->itemList)
            if (s && s->GetCharacterNo() == no) return s.get();
        return nullptr;
    }
    // A failed assertion here leaves only this helper, not the calling test, but it keeps a null
    // slot from being dereferenced.
    void Tap(int no) {
        ASSERT_NE(Slot(no), nullptr);
        Slot(no)->OnSelect();
    }
    // An empty reference counts as hidden, so a false result does not prove that the widget
    // exists.
    static bool Shown(const engine::Ref<engine::Node>& n) { return n && n->activeSelf(); }
    // The marker for an empty reference differs from an empty string, so a check for "" still
    // fails when the text widget is absent.
    static std::string Text(const engine::Ref<engine::ui::Text>& t) { return t ? t->text : "<none>"; }

    UIManager* ui = nullptr;
    UIPopupManager* popups = nullptr;
    UIPopupCharacterSelect* select = nullptr;
    std::vector<UIMessageDefine> messages;
};

TEST_F(CharacterSelectTest, SlotsShowOwnershipLevelAndCardProgress) {
    ASSERT_EQ(select->itemList.size(), 5u);
    // The four states are prepared before the popup opens: fighter 1 short of cards, 2 with
    // exactly enough, 3 not owned and 4 at the top level.
    Profile()->AddNewCharacter(2);
    Profile()->AddCharacterCardAmount(2, 5);
    Profile()->AddNewCharacter(4);
    Profile()->SetCharacterLv(4, 3);
    Profile()->AddCharacterCardAmount(4, 7);
    Profile()->AddCharacterCardAmount(1, 3);
    popups->OpenPopup_CharacterSelect(0, -1);
    struct Case {
        int no;
        bool owned;
        const char *lv, *cards;
        float slider;
        bool upgradeMark;
    };
    // The bar is cards over cards needed, in percent: 3 of 5 gives 60 and 5 of 5 gives 100 with
    // the upgrade mark. Level 3 has no next row, so its bar is full and unmarked whatever the
    // count. A null card text skips the card checks for a fighter not owned.
    for (const Case& c : {Case{1, true, "1", "3/5", 60, false}, Case{2, true, "1", "5/5", 100, true},
                          Case{3, false, "", nullptr, 0, false}, Case{4, true, "3", "7/MAX", 100, false}}) {
        SCOPED_TRACE(c.no);
        UIScrollItem_Character* slot = Slot(c.no);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->node().name(), "Fighter_" + std::to_string(c.no));
        EXPECT_EQ(slot->characterImg->sprite, "portrait_" + std::to_string(c.no));
        EXPECT_EQ(slot->characterImg->material,
                  c.owned ? engine::ui::UIMaterial::Default : engine::ui::UIMaterial::GrayScale);
        EXPECT_EQ(slot->IsSelectable(), c.owned);
        EXPECT_EQ(Shown(slot->lockIcon), !c.owned);
        EXPECT_EQ(Text(slot->txtLv), c.lv);
        EXPECT_EQ(Shown(slot->txtLvPrefix), c.owned);
        EXPECT_EQ(Shown(slot->CharacterCard), c.owned);
        if (c.cards) {
            EXPECT_EQ(Text(slot->CharacterCardAmount), c.cards);
            EXPECT_FLOAT_EQ(slot->CharacterLvup->value, c.slider);
        }
        EXPECT_EQ(Shown(slot->CharacterUpgradeEnable), c.upgradeMark);
        EXPECT_EQ(Text(slot->remainTime), "");
    }
    // The choice modes mark owned fighters ready and list them first.
    popups->ClosePopup(false);
    popups->OpenPopup_CharacterSelect(1, -1);
    EXPECT_EQ(Text(Slot(2)->remainTime), "Ready");
    EXPECT_EQ(Text(Slot(3)->remainTime), "");
    std::vector<int> order;
    for (auto& s : select->itemListSort) order.push_back(s->GetCharacterNo());
    // Within the owned and the unowned group the numbers stay ascending: 1, 2, 4, then 3, 5.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3, 5}));
}

TEST_F(CharacterSelectTest, TheListButtonPlaysTheLowestOwnedFighterAndATapPlaysAnOwnedOne) {
    Profile()->AddNewCharacter(2);
    Profile()->SetCurrentCharacterNo(2);
    // Hidden, the popup ignores the bus.
    Slot(2)->OnSelect();
    // -1 means nothing has been selected yet; the tap before the first open left it untouched.
    EXPECT_EQ(select->GetSelectCharacterNo(), -1);

    popups->OpenPopup_CharacterSelect(0, -1);
    // Fighter 2 was being played, yet opening without a named fighter selects 1 and also makes it
    // the current one.
    EXPECT_EQ(select->GetSelectCharacterNo(), 1);
    EXPECT_EQ(select->GetCurrentSelectSlotIndex(), 0);
    EXPECT_EQ(Profile()->GetCurrentCharacterNo(), 1);
    EXPECT_TRUE(Shown(Slot(1)->select));

    Tap(2);
    EXPECT_EQ(Profile()->GetCurrentCharacterNo(), 2);
    EXPECT_FALSE(Shown(Slot(1)->select));
    EXPECT_TRUE(Shown(Slot(2)->select));
    // A fighter not owned is shown, not played.
    Tap(3);
    // From here the selected fighter and the played one differ: 3 fills the panel while 2 stays
    // current.
    EXPECT_EQ(select->GetSelectCharacterNo(), 3);
    EXPECT_EQ(Profile()->GetCurrentCharacterNo(), 2);

    // A fighter named by the lobby is selected instead.
    popups->ClosePopup(false);
    popups->OpenPopup_CharacterSelect(0, 2);
    EXPECT_EQ(select->GetSelectCharacterNo(), 2);
}

TEST_F(CharacterSelectTest, TheForcedChoiceHasNoWayOutButASelectableFighter) {
    Profile()->AddNewCharacter(3);
    // The forced choice keeps the selectability the last open gave the slots.
    popups->OpenPopup_CharacterSelect(0, -1);
    popups->ClosePopup(false);
    popups->OpenPopup_CharacterSelect(2, -1);
    EXPECT_EQ(select->GetPopupType(), 2);
    EXPECT_FALSE(Shown(select->buttonClose));
    EXPECT_TRUE(Shown(select->PlaySelectCharacter));
    // The call returns true although the popup stays open, so the return value alone does not tell
    // whether anything closed.
    EXPECT_TRUE(popups->ClosePopup(true));
    EXPECT_TRUE(popups->IsOpen(popups->Pop_CharacterSelect.get()));
    // Owned fighters come first; the choice shows stats and the select button, never a price.
    EXPECT_EQ(select->GetSelectCharacterNo(), 1);
    EXPECT_TRUE(Shown(select->buttonSelect));
    EXPECT_TRUE(Shown(select->CurrentInfo));
    // Fighter 2 is not owned in this test, so its slot is not selectable and the tap hides both
    // the button and the stats.
    Tap(2);
    EXPECT_FALSE(Shown(select->buttonSelect));
    EXPECT_FALSE(Shown(select->CurrentInfo));
    EXPECT_FALSE(Shown(select->buttonBuy) || Shown(select->buttonBuyDisable) || Shown(select->UnlockInfo));
    // A slot made selectable while it is selected gets its select button.
    UIMessageProcess::GetOrCreate()->ProcessMessage(
        UIMessage(UIMessageDefine::PlayCharacterEnable, Slot(2)->GetSlotIndex()));
    // There was no new tap: the message names the slot by index, and the panel updates because
    // that slot is still the selected one.
    EXPECT_TRUE(Shown(select->buttonSelect));
}

TEST_F(CharacterSelectTest, PricePanelFollowsThePriceTypeAndTheGold) {
    Profile()->userEtcInfo.loginDay = 2;
    Profile()->AddCharacterShowAdsAmount(3);
    popups->OpenPopup_CharacterSelect(0, -1);
    struct Case {
        int no, gold;
        bool buy, buyDisabled, unlock, adButton;
        const char* desc;
    };
    // Gold equal to the price is enough, one less swaps in the disabled button. Fighter 4 needs 7
    // login days and has 2, leaving 5. Fighter 5 cannot be bought with any gold, because its grade
    // is what is missing.
    for (const Case& c :
         {Case{2, 500, true, false, false, false, nullptr}, Case{2, 499, false, true, false, false, nullptr},
          Case{3, 0, false, false, true, true, "Watch videos to unlock"},
          Case{4, 0, false, false, true, false, "Days left to unlock: 5"},
          Case{5, 9999, false, false, true, false, "Unlocks at grade 4"}}) {
        SCOPED_TRACE(c.no);
        // The gold is set before the tap, because the tap fills the panel. Fighter 2 is tapped
        // twice in a row, so selecting the same slot again must refresh it too.
        SetGold(c.gold);
        Tap(c.no);
        EXPECT_EQ(Shown(select->buttonBuy), c.buy);
        EXPECT_EQ(Shown(select->buttonBuyDisable), c.buyDisabled);
        EXPECT_EQ(Shown(select->UnlockInfo), c.unlock);
        EXPECT_EQ(Shown(select->buttonBuyAds), c.adButton);
        if (c.desc) {
            EXPECT_EQ(Text(select->UnlockLoginDesc), c.desc);
        }
        // A fighter not owned shows its level-1 stats and no upgrade.
        EXPECT_TRUE(Shown(select->CurrentInfo));
        EXPECT_EQ(Text(select->currentLv2), "1");
        EXPECT_EQ(Text(select->currentHP2), "100.5");
        EXPECT_FALSE(Shown(select->UpgradeInfo));
        EXPECT_FALSE(Shown(select->buttonUpgrade) || Shown(select->buttonUpgradeDisable));
    }
    // Fighter 5 is selected by now. The hidden buy button still carries the price written for
    // fighter 2, the last one offered for gold.
    EXPECT_EQ(Text(select->buttonBuyText), "500");
    Tap(3);
    EXPECT_EQ(Text(select->buyAdsCount), "1/3");
    // Past the days needed (the unlock not given yet) the count stops at none left.
    Profile()->userEtcInfo.loginDay = 9;
    // 7 days needed less 9 logged in would be -2, which the label must not show.
    Tap(4);
    EXPECT_EQ(Text(select->UnlockLoginDesc), "Days left to unlock: 0");
}

TEST_F(CharacterSelectTest, BuyingNeedsTheGoldAndCelebratesTheNewFighter) {
    popups->OpenPopup_CharacterSelect(0, -1);
    SetGold(499);
    Tap(2);
    // The handler is called directly, past the disabled button, so it has to check the gold
    // itself.
    select->OnBuy();
    EXPECT_EQ(Profile()->GetCharacterInfo(2), nullptr);
    EXPECT_EQ(Profile()->GetGold(), 499);
    EXPECT_FALSE(popups->IsOpen(popups->Popup_GetCharacter.get()));

    SetGold(650);
    Tap(2);
    select->OnBuy();
    ASSERT_NE(Profile()->GetCharacterInfo(2), nullptr);
    EXPECT_EQ(Profile()->GetGold(), 150);
    // No tap follows the purchase: the slot and the panel must switch to the owned state on their
    // own.
    EXPECT_TRUE(Slot(2)->isMine);
    EXPECT_TRUE(Shown(Slot(2)->select));
    EXPECT_FALSE(Shown(select->buttonBuy));
    EXPECT_TRUE(Shown(select->UpgradeInfo));
    // The new-fighter popup lies above the selection, which stays open beneath it and is on top
    // again once the news closes.
    EXPECT_EQ(popups->TopPopup(), popups->Popup_GetCharacter.get());
    auto* news = popups->Popup_GetCharacter->GetComponent<UIPopup_GetCharacter>();
    EXPECT_EQ(Text(news->characterName), "Fighter 2");
    // Bought twice is not sold twice.
    select->OnBuy();
    EXPECT_EQ(Profile()->GetGold(), 150);
    // Only its own button closes the new-fighter popup.
    EXPECT_TRUE(popups->ClosePopup(true));
    EXPECT_TRUE(popups->IsOpen(popups->Popup_GetCharacter.get()));
    news->OnClose();
    EXPECT_EQ(popups->TopPopup(), popups->Pop_CharacterSelect.get());
}

TEST_F(CharacterSelectTest, UpgradeNeedsBothGoldAndCardsAndStopsAtTheTopLevel) {
    popups->OpenPopup_CharacterSelect(0, -1);
    struct Case {
        int gold, cards;
        bool enabled;
    };
    // Gold equal to the price with the cards needed upgrades; one gold or one card short does not.
    for (const Case& c : {Case{199, 5, false}, Case{200, 4, false}, Case{200, 5, true}}) {
        SCOPED_TRACE(std::to_string(c.gold) + " gold, " + std::to_string(c.cards) + " cards");
        SetGold(c.gold);
        // Adds the difference to the cards already held: +5, then -1, then +1. The refused
        // upgrades must not consume cards, or these sums would miss their targets.
        Profile()->AddCharacterCardAmount(1, c.cards - Profile()->GetCharacterInfo(1)->amount);
        Tap(1);
        EXPECT_EQ(Shown(select->buttonUpgrade), c.enabled);
        EXPECT_EQ(Shown(select->buttonUpgradeDisable), !c.enabled);
        EXPECT_EQ(Text(select->upgradePrice), "200");
        EXPECT_EQ(Text(select->currentHP), "100.5");
        EXPECT_EQ(Text(select->nextHP), "110.5");
        // Setting the gold and tapping may post messages too, so the list is emptied to count only
        // what the upgrade posts.
        messages.clear();
        select->OnUpgrade();
        EXPECT_EQ(Profile()->GetCharacterInfo(1)->lv, c.enabled ? 2 : 1);
        EXPECT_EQ(Profile()->GetGold(), c.enabled ? 0 : c.gold);
        EXPECT_EQ(messages.size(), c.enabled ? 1u : 0u);
    }
    // The successful upgrade consumed both parts of the cost, 200 gold and 5 cards, leaving none
    // of either.
    EXPECT_EQ(Profile()->GetCharacterInfo(1)->amount, 0);
    EXPECT_EQ(Text(Slot(1)->txtLv), "2");
    EXPECT_EQ(messages, std::vector<UIMessageDefine>{UIMessageDefine::UpgradeCharacterState});
    // While the effect shows, a second upgrade waits, even with everything it needs.
    EXPECT_TRUE(Shown(select->LvUpEffect));
    // Exactly the cost of level 3, so only the running effect can hold the upgrade back.
    SetGold(400);
    Profile()->AddCharacterCardAmount(1, 10);
    select->OnUpgrade();
    EXPECT_EQ(Profile()->GetCharacterInfo(1)->lv, 2);
    // These frames let the effect finish; afterwards the panel shows level 2 and offers the next
    // upgrade.
    Frames(40);
    EXPECT_FALSE(Shown(select->LvUpEffect));
    EXPECT_EQ(Text(select->currentLv), "2");
    EXPECT_TRUE(Shown(select->buttonUpgrade));

    select->OnUpgrade();
    Frames(40);
    EXPECT_EQ(Profile()->GetCharacterInfo(1)->lv, 3);
    // The top level: the max-level mark, the stats, the cards over "/MAX", and nothing more to buy.
    EXPECT_TRUE(Shown(select->buttonUpgradeMax));
    EXPECT_FALSE(Shown(select->buttonUpgrade) || Shown(select->buttonUpgradeDisable));
    EXPECT_FALSE(Shown(select->UpgradeInfo));
    EXPECT_TRUE(Shown(select->CurrentInfo));
    EXPECT_EQ(Text(select->currentHP2), "120.5");
    // The second upgrade used the 10 cards, so the count is 0, yet the bar stays full because no
    // next level exists to measure against.
    EXPECT_EQ(Text(Slot(1)->CharacterCardAmount), "0/MAX");
    EXPECT_FLOAT_EQ(Slot(1)->CharacterLvup->value, 100);
    SetGold(5000);
    Profile()->AddCharacterCardAmount(1, 100);
    select->OnUpgrade();
    EXPECT_EQ(Profile()->GetCharacterInfo(1)->lv, 3);
    EXPECT_EQ(Profile()->GetGold(), 5000);
}

TEST_F(CharacterSelectTest, CardCountStepsBySizeOfTheGain) {
    struct Case {
        int add, step;
        float interval;
    };
    // Larger gains count in larger steps, so long counts finish sooner, while the interval stays
    // at 0.1 seconds. A gain of 0 still has a step of 1.
    for (const Case& c : {Case{120, 10, 0.1f}, Case{30, 5, 0.1f}, Case{8, 1, 0.1f}, Case{0, 1, 0.1f}}) {
        EXPECT_EQ(UIScrollItem_Character::CountStep(c.add), c.step) << c.add;
        EXPECT_FLOAT_EQ(UIScrollItem_Character::CountInterval(c.add), c.interval) << c.add;
    }
    // 2 cards held, 8 come in: one card a step every 0.1 seconds, the mark once 5 are reached.
    Profile()->AddCharacterCardAmount(1, 2);
    popups->OpenPopup_CharacterSelect(0, -1);
    UIScrollItem_Character* slot = Slot(1);
    EXPECT_FALSE(Shown(slot->CharacterUpgradeEnable));
    // The profile reaches 10 cards at once. The slot is then told the old amount, 2, and the gain,
    // 8, and only its display counts up.
    Profile()->AddCharacterCardAmount(1, 8);
    slot->AddCharacterAmount(2, 8);
    EXPECT_TRUE(slot->IsCounting());
    // Long enough for one step, from 2 to 3, and too short for a second. The 60 frames further
    // down cover the remaining seven.
    Frames(8);
    EXPECT_EQ(Text(slot->CharacterCardAmount), "3/5");
    EXPECT_FALSE(Shown(slot->CharacterUpgradeEnable));
    Frames(60);
    EXPECT_EQ(Text(slot->CharacterCardAmount), "10/5");
    EXPECT_TRUE(Shown(slot->CharacterUpgradeEnable));
    // 10 of 5 would be 200 percent; the bar stops at 100.
    EXPECT_FLOAT_EQ(slot->CharacterLvup->value, 100);
    EXPECT_FALSE(slot->IsCounting());
}

}  // namespace
