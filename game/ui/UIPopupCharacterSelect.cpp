/*
 * Runs the fighter grid and the panel for the selected fighter. InitList has to build the slots
 * before Open can refresh, order and select them; after that, selection arrives as bus messages
 * and passes through SelectCharacter, which picks the panels by popupType and swaps the 3D model.
 * Buying, unlocking and upgrading change the profile first and then redraw slot and panels from
 * it, so the profile remains the source of what is shown. Callbacks of popups and videos hold a
 * Ref to this popup and test it, because it may be gone when they run.
 */
#include "game/ui/UIPopupCharacterSelect.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/Templates.h"
#include "engine/core/TextFormat.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/ui/FighterShowcase.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopupManager.h"

namespace {
using Self = UIPopupCharacterSelect;
// Ties each field name to its member. The strings are the lookup keys, so renaming a member is
// harmless while renaming its string breaks the link with whatever data uses it.
const engine::Registration<Self> registration("UIPopupCharacterSelect", [](auto& f) {
    RegisterPopupFields<Self>(f);
    f.Field("contentsParent", &Self::contentsParent)
        .Field("item", &Self::item)
        .Field("scrollView", &Self::scrollView)
        .Field("buttonBuy", &Self::buttonBuy)
        .Field("buttonBuyText", &Self::buttonBuyText)
        .Field("buttonBuyDisable", &Self::buttonBuyDisable)
        .Field("buttonBuyDisableText", &Self::buttonBuyDisableText)
        .Field("buttonBuyIcon", &Self::buttonBuyIcon)
        .Field("buttonBuyDisableIcon", &Self::buttonBuyDisableIcon)
        .Field("UnlockInfo", &Self::UnlockInfo)
        .Field("UnlockLoginDesc", &Self::UnlockLoginDesc)
        .Field("buttonBuyAds", &Self::buttonBuyAds)
        .Field("buyAdsCount", &Self::buyAdsCount)
        .Field("buttonUpgrade", &Self::buttonUpgrade)
        .Field("buttonUpgradeDisable", &Self::buttonUpgradeDisable)
        .Field("buttonUpgradeMax", &Self::buttonUpgradeMax)
        .Field("UpgradeInfo", &Self::UpgradeInfo)
        .Field("upgradePrice", &Self::upgradePrice)
        .Field("upgradePriceDisable", &Self::upgradePriceDisable)
        .Field("currentLv", &Self::currentLv)
        .Field("currentDamage", &Self::currentDamage)
        .Field("currentHP", &Self::currentHP)
        .Field("nextLv", &Self::nextLv)
        .Field("nextDamage", &Self::nextDamage)
        .Field("nextHP", &Self::nextHP)
        .Field("CurrentInfo", &Self::CurrentInfo)
        .Field("currentLv2", &Self::currentLv2)
        .Field("currentDamage2", &Self::currentDamage2)
        .Field("currentHP2", &Self::currentHP2)
        .Field("buttonSelect", &Self::buttonSelect)
        .Field("buttonClose", &Self::buttonClose)
        .Field("characterPos", &Self::characterPos)
        .Field("characterName", &Self::characterName)
        .Field("LvUpEffect", &Self::LvUpEffect)
        .Field("PlaySelectCharacter", &Self::PlaySelectCharacter)
        .Field("clipLvUp", &Self::clipLvUp)
        .Field("buttonClaim", &Self::buttonClaim)
        .Field("freeRemainTime", &Self::freeRemainTime)
        .Field("gridColumns", &Self::gridColumns)
        .Field("cellSize", &Self::cellSize)
        .Field("cellSpacing", &Self::cellSpacing)
        .Field("popupType", &Self::popupType);
});

// The model turns on its pedestal, so it keeps its depth: a flat model would vanish edge-on.
constexpr float kShowcaseScale = 150.0f;

// Labels are optional: an unbound one is skipped, so callers never test before writing.
void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

std::string Number(float value) {
    return engine::FormatGeneral(value);
}

// The localized word CODE in the player's language, with its font size on TEXT; "no data" when
// the language table has no such word.
std::string Word(int code, const engine::Ref<engine::ui::Text>& text) {
    // English stands in while there is no profile to ask for a language.
    UserDataManager* profile = UserDataManager::instance();
    LanguageType language = profile ? profile->GetLanguageType() : LanguageType::ENG;
    const LanguageInfo* word = TableManager::GetOrCreate()->GetLanguageWord(code, language);
    if (!word) return UIPopupCharacterSelect::kNoData;
    // The label's size changes as a side effect, so pass the same label that will receive the
    // text. A size of zero or less in the table keeps the label's own.
    if (text && word->FontSize > 0) text->fontSize = static_cast<float>(word->FontSize);
    return word->Text;
}

// Null while there is no UIManager; callers test the result before each use.
UIPopupManager* Popups() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPopup() : nullptr;
}

UIGlobal* Header() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetGlobalUI() : nullptr;
}

// Takes the signed change and not the new balance: a purchase for 500 passes -500, after the
// profile has already paid.
void RefreshGold(int delta) {
    if (UIGlobal* header = Header())
        if (UIGoldGem* gold = header->GetGoldGem()) gold->RefreshGold(delta);
}

void Click() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
}
}  // namespace

void UIPopupCharacterSelect::Awake() {
    UIPopup::Awake();
    // Nodes are bound as plain nodes, so the Button is looked up here; an unbound node is left
    // out.
    auto wire = [this](const engine::Ref<engine::Node>& n, void (Self::*handler)()) {
        if (n) WireTo<Self>(engine::Ref<engine::ui::Button>(n->GetComponent<engine::ui::Button>()), handler);
    };
    wire(buttonBuy, &Self::OnBuy);
    // The greyed-out buttons lead to the same handlers as the live ones. OnBuy and OnUpgrade
    // therefore test price and ownership themselves and can't rely on which button was visible.
    wire(buttonBuyDisable, &Self::OnBuy);
    wire(buttonBuyAds, &Self::OnShowAds);
    wire(buttonUpgrade, &Self::OnUpgrade);
    wire(buttonUpgradeDisable, &Self::OnUpgrade);
    wire(buttonSelect, &Self::OnSelect2);
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->AddListener(OnMessage::Bind(this, &Self::ProcessMessage));
}

void UIPopupCharacterSelect::InitList() {
    if (init) return;
    // Set before the loop, so later calls return even if nothing was built. contentsParent and
    // item have to be bound before the first call.
    init = true;
    itemList.clear();
    itemListSort.clear();
    int index = 0;
    for (auto& [no, record] : TableManager::GetOrCreate()->CharacterList) {
        if (!record || !contentsParent || !item) continue;
        engine::Node* n = engine::Instantiate(item.name, contentsParent.get());
        if (!n) continue;
        // The slot's name is part of the scripts' interface: "Fighter_3" is fighter 3.
        n->SetName("Fighter_" + std::to_string(no));
        n->SetLocalPosition({0, 0, 0});
        n->SetLocalScale({1, 1, 1});
        auto* slot = n->GetComponent<UIScrollItem_Character>();
        if (!slot) continue;
        // The index advances only for slots that are really built, so it equals the slot's
        // position in itemList. With records 1, 2 and 3 where 2 is null, fighter 1 gets index 0
        // and fighter 3 gets index 1.
        slot->InitItem(index++, *record);
        n->SetActive(true);
        itemList.emplace_back(slot);
        // Two lists hold the same slots. itemList keeps the build order, because slot indices
        // point into it, and must not be sorted; itemListSort is the display order that Open
        // rearranges.
        itemListSort.emplace_back(slot);
    }
    Layout();
}

// Places slots by their position in itemListSort, filling rows from left to right. It has to run
// after each reordering, since sorting the list moves nothing on screen.
void UIPopupCharacterSelect::Layout() {
    // At least one column, as the count is a divisor below.
    int columns = std::max(gridColumns, 1);
    for (size_t i = 0; i < itemListSort.size(); ++i) {
        UIScrollItem_Character* slot = itemListSort[i].get();
        if (!slot) continue;
        auto* rect = slot->node().GetComponent<engine::ui::RectTransform>();
        if (!rect) continue;
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // Anchor and pivot both sit in the top left corner, so x grows to the right and lower rows
        // get a more negative y.
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetPivot({0, 1});
        rect->SetSizeDelta(cellSize);
        // With 3 columns, 150 by 190 cells and 12 spacing, slot 4 is column 1, row 1: x is 12 +
        // 162 = 174 and y is -12 - 202 = -214.
        rect->SetAnchoredPosition({cellSpacing.x + static_cast<float>(col) * (cellSize.x + cellSpacing.x),
                                   -cellSpacing.y - static_cast<float>(row) * (cellSize.y + cellSpacing.y)});
    }
    // The content is as tall as its rows, so the view scrolls over all of them.
    if (contentsParent)
        if (auto* content = contentsParent->GetComponent<engine::ui::RectTransform>()) {
            // Rounds up so that a partly filled row counts: 7 slots in 3 columns give (7 + 2) / 3
            // = 3 rows, and a height of 12 + 3 * 202 = 618. No slots give 0 rows.
            int rows = (static_cast<int>(itemListSort.size()) + columns - 1) / columns;
            engine::Vec2 size = content->sizeDelta();
            content->SetSizeDelta(
                {size.x, cellSpacing.y + static_cast<float>(rows) * (cellSize.y + cellSpacing.y)});
        }
}

// Prepares the popup for one visit. Everything optional is hidden first, then the slots are
// refreshed, ordered and laid out, and only then is one selected, so the choice follows the order
// the player sees.
void UIPopupCharacterSelect::Open(int type, int selectCharacterNo) {
    popupType = type;
    for (auto* n : {&buttonBuy, &buttonBuyDisable, &buttonUpgrade, &buttonUpgradeDisable, &buttonUpgradeMax,
                    &UpgradeInfo, &CurrentInfo, &UnlockInfo, &buttonBuyAds, &LvUpEffect, &PlaySelectCharacter,
                    &buttonSelect})
        SetActive(*n, false);
    // Forgets the selection of the last visit, so UpdateCharacterSelectable can tell that nothing
    // is chosen yet.
    selectItem.Reset();

    // Comes before the ordering below, which reads IsSelectable from the slots and should see
    // their state for this mode.
    for (auto& slot : itemList)
        if (slot) slot->RefreshItem(type);
    SetActive(buttonClose, true);

    if (type == 0) {
        // Back to fighter order, as an earlier visit in another mode may have left the list
        // partitioned.
        std::stable_sort(itemListSort.begin(), itemListSort.end(), [](const auto& a, const auto& b) {
            return a && b && a->GetCharacterNo() < b->GetCharacterNo();
        });
    } else {
        // Selectable fighters move to the front and both groups keep their inner order. If the
        // list was 1 to 5 and only 2 and 5 are selectable, it becomes 2, 5, 1, 3, 4.
        std::stable_partition(itemListSort.begin(), itemListSort.end(),
                              [](const auto& s) { return s && s->IsSelectable(); });
        SetActive(PlaySelectCharacter, true);
        if (type == 2) SetActive(buttonClose, false);
    }
    Layout();

    UIScrollItem_Character* first = nullptr;
    for (auto& slot : itemListSort) {
        if (!slot) continue;
        // A number of zero or less means the first selectable slot in display order. A positive
        // number must match exactly, whether or not that fighter is selectable; if no slot
        // matches, nothing is selected.
        if (selectCharacterNo <= 0 ? slot->IsSelectable() : slot->GetCharacterNo() == selectCharacterNo) {
            first = slot.get();
            break;
        }
    }
    if (first) first->OnSelect();

    if (scrollView) {
        // Leftover scrolling is stopped before the position is set, as it could otherwise carry
        // the list away again.
        scrollView->StopMovement();
        scrollView->SetVerticalNormalizedPosition(1);
    }
    // Gold is shown only in mode 0, the one mode with prices. The header parts and chest box
    // hidden here are brought back by ClosePopup, so the two methods must be kept in step.
    ShowGold(type == 0);
    if (UIGlobal* header = Header()) header->ShowLvExp(false);
    if (UIManager* ui = UIManager::instance())
        if (UIMain* lobby = ui->GetMainUI()) lobby->ShowChestBox(false);
}

void UIPopupCharacterSelect::ShowGold(bool enable) {
    if (UIGlobal* header = Header())
        if (UIGoldGem* gold = header->GetGoldGem()) gold->Show(0, enable ? 1 : 0);
}

void UIPopupCharacterSelect::ProcessMessage(const UIMessage& message) {
    // The listener stays registered while the popup is hidden, so messages meant for other moments
    // are dropped here. A selection sent before the node is active in the hierarchy is lost.
    if (!node().activeInHierarchy()) return;
    switch (message.messageID) {
        case UIMessageDefine::SelectCharacter:
            SelectCharacter(message.param1, message.param2);
            break;
        case UIMessageDefine::PlayCharacterEnable:
            UpdateCharacterSelectable(message.param1);
            break;
        default:
            break;
    }
}

int UIPopupCharacterSelect::GetCurrentSelectSlotIndex() const {
    return selectItem ? selectItem->GetSlotIndex() : -1;
}

int UIPopupCharacterSelect::GetSelectCharacterNo() const {
    return selectItem ? selectItem->GetCharacterNo() : -1;
}

// Moves the mark from the old slot to the new one, fills the panels and swaps the model.
// selectIndex counts in itemList, not in display order, and state matters only in mode 0.
void UIPopupCharacterSelect::SelectCharacter(int selectIndex, int state) {
    if (selectItem) selectItem->SetSelect(false);
    if (selectIndex < 0 || selectIndex >= static_cast<int>(itemList.size()) || !itemList[selectIndex]) return;
    selectItem = itemList[static_cast<size_t>(selectIndex)];
    selectItem->SetSelect(true);
    int no = selectItem->GetCharacterNo();
    if (popupType == 0) {
        // The buy and unlock parts are cleared first, because SetCharacterPriceInfo turns on only
        // what suits the price type and the upgrade branch does not use them.
        for (auto* n : {&buttonBuy, &buttonBuyDisable, &UnlockInfo, &buttonBuyAds}) SetActive(*n, false);
        if (state == 1) {
            SetCharacterPriceInfo(no);
            for (auto* n : {&buttonUpgrade, &buttonUpgradeDisable, &buttonUpgradeMax, &UpgradeInfo})
                SetActive(*n, false);
            // True makes the stats show for a fighter that isn't owned; they are those of level 1.
            SetCharacterCurrentInfo(no, true);
        } else {
            // Must precede the upgrade call: at the highest level that call turns CurrentInfo on
            // again, and hiding it afterwards would leave no stats.
            SetActive(CurrentInfo, false);
            SetCharacterUpgradeInfo(no);
        }
    } else {
        // In the choice modes a fighter can be looked at without being selectable; only the select
        // button is held back.
        SetActive(buttonSelect, selectItem->IsSelectable());
        for (auto* n : {&buttonUpgrade, &buttonUpgradeDisable, &buttonUpgradeMax, &UpgradeInfo, &UnlockInfo,
                        &buttonBuyAds})
            SetActive(*n, false);
        // False hides the stats of fighters the player doesn't own.
        SetCharacterCurrentInfo(no, false);
    }
    ShowSelectedModel();
}

void UIPopupCharacterSelect::ShowSelectedModel() {
    // The former model goes back before the next is shown, so two never share the pedestal. This
    // also clears the stand when nothing is selected.
    FighterShowcase::Return(createCharacter, true);
    if (!selectItem) return;
    SetText(characterName, selectItem->info.Name);
    if (engine::Node* model = FighterShowcase::Show(selectItem->GetCharacterNo(), characterPos.get(),
                                                    {kShowcaseScale, kShowcaseScale, kShowcaseScale}, true))
        createCharacter = model;
}

// Reacts to a fighter becoming selectable while the popup is open. If nothing is selected it takes
// that fighter; if it is the selected one, its select button appears; for other slots nothing
// changes, and the grid keeps its order.
void UIPopupCharacterSelect::UpdateCharacterSelectable(int selectIndex) {
    if (popupType == 0) return;
    if (!selectItem) {
        // The state passed here has no effect, since mode 0 has already returned.
        SelectCharacter(selectIndex, 0);
    } else if (selectIndex >= 0 && selectIndex < static_cast<int>(itemList.size()) &&
               selectItem == itemList[static_cast<size_t>(selectIndex)]) {
        SetActive(buttonSelect, true);
    }
}

// Shows how an unowned fighter can be obtained: either the unlock line, with or without the video
// button, or one of the two buy buttons. Each case switches the other group off.
void UIPopupCharacterSelect::SetCharacterPriceInfo(int characterNo) {
    const TableCharacterInfo* record = TableManager::GetOrCreate()->GetCharacterInfo(characterNo);
    if (!record) return;
    UserDataManager* profile = UserDataManager::instance();
    auto unlockPanel = [this](bool adButton) {
        SetActive(UnlockInfo, true);
        SetActive(buttonBuyAds, adButton);
        SetActive(buttonBuy, false);
        SetActive(buttonBuyDisable, false);
    };
    // A fighter of the normal roster is granted at a grade, whatever its price says.
    if (record->isDefault == 1) {
        unlockPanel(false);
        // The number is appended with no separator, so any space has to be part of the localized
        // word: "Grade " with an UnlockLv of 5 reads "Grade 5".
        SetText(UnlockLoginDesc, Word(record->PriceDesc, UnlockLoginDesc) + std::to_string(record->UnlockLv));
        return;
    }
    switch (record->PriceType) {
        // Price counts videos here, not gold. With a price of 5 and two videos watched the label
        // reads "2/5"; a fighter without a video record starts at 0.
        case ItemPriceType::showAds: {
            unlockPanel(true);
            SetText(UnlockLoginDesc, Word(record->PriceDesc, UnlockLoginDesc));
            const UserCharacterShowAdsInfo* ads =
                profile ? profile->GetCharacterShowAdsInfo(characterNo) : nullptr;
            SetText(buyAdsCount, std::to_string(ads ? ads->count : 0) + "/" + std::to_string(record->Price));
            break;
        }
        case ItemPriceType::dayLogin: {
            unlockPanel(false);
            int loginDay = profile ? profile->GetLoginDay() : 0;
            // Days still to log in; never fewer than none, should the unlock itself be late.
            int daysLeft = std::max(record->Price - loginDay, 0);
            SetText(UnlockLoginDesc, Word(record->PriceDesc, UnlockLoginDesc) + std::to_string(daysLeft));
            break;
        }
        case ItemPriceType::gold: {
            // Both labels are filled, because either button may be the one shown.
            SetText(buttonBuyText, std::to_string(record->Price));
            SetText(buttonBuyDisableText, std::to_string(record->Price));
            // A missing profile counts as short of gold. Exactly the price is enough: 500 gold
            // buys a fighter that costs 500.
            bool shortOfGold = !profile || profile->GetGold() < record->Price;
            SetActive(buttonBuyDisable, shortOfGold);
            SetActive(buttonBuy, !shortOfGold);
            SetActive(UnlockInfo, false);
            SetActive(buttonBuyAds, false);
            break;
        }
        // Other price types show nothing; SelectCharacter has already hidden both groups.
        default:
            break;
    }
}

void UIPopupCharacterSelect::SetCharacterCurrentInfo(int characterNo, bool showInfo) {
    UserDataManager* profile = UserDataManager::instance();
    const UserCharacterInfo* mine = profile ? profile->GetCharacterInfo(characterNo) : nullptr;
    // Fighters that aren't owned are described at level 1.
    int lv = mine ? mine->lv : 1;
    if (!mine && !showInfo) {
        SetActive(CurrentInfo, false);
        return;
    }
    SetActive(CurrentInfo, true);
    SetText(currentLv2, std::to_string(lv));
    const TableCharacterAbilityInfo* ability =
        TableManager::GetOrCreate()->GetCharacterAbilityInfo(characterNo, lv);
    // A missing ability row empties the labels, so the figures of the fighter selected before
    // don't remain.
    SetText(currentHP2, ability ? Number(ability->hp) : "");
    SetText(currentDamage2, ability ? Number(ability->damage) : "");
}

// Compares the owned fighter's level with the next one and sets the matching upgrade button. It
// reads the level from the profile, so call it after any change there; for an unowned fighter it
// returns and leaves the panels alone.
void UIPopupCharacterSelect::SetCharacterUpgradeInfo(int characterNo) {
    UserDataManager* profile = UserDataManager::instance();
    const UserCharacterInfo* mine = profile ? profile->GetCharacterInfo(characterNo) : nullptr;
    if (!mine) return;
    TableManager* tables = TableManager::GetOrCreate();
    const TableCharacterAbilityInfo* now = tables->GetCharacterAbilityInfo(characterNo, mine->lv);
    // The row of the target level holds the cost of reaching it: at level 3, price and card count
    // come from row 4. No such row means the highest level is reached.
    const TableCharacterAbilityInfo* next = tables->GetCharacterAbilityInfo(characterNo, mine->lv + 1);
    if (next) {
        SetText(currentLv, std::to_string(mine->lv));
        SetText(currentHP, now ? Number(now->hp) : "");
        SetText(currentDamage, now ? Number(now->damage) : "");
        SetText(nextLv, std::to_string(mine->lv + 1));
        SetText(nextHP, Number(next->hp));
        SetText(nextDamage, Number(next->damage));
        SetText(upgradePrice, std::to_string(next->Price));
        SetText(upgradePriceDisable, std::to_string(next->Price));
        SetActive(UpgradeInfo, true);
        // Gold and cards must both suffice. For a cost of 1000 gold and 10 cards, 1000 gold with
        // 10 cards enables the button, while 9 cards show the disabled one.
        bool ready = profile->GetGold() >= next->Price && mine->amount >= next->upgradeNeedAmount;
        SetActive(buttonUpgrade, ready);
        SetActive(buttonUpgradeDisable, !ready);
        SetActive(buttonUpgradeMax, false);
    } else {
        for (auto* n : {&buttonUpgrade, &buttonUpgradeDisable, &UpgradeInfo, &UnlockInfo, &buttonBuyAds})
            SetActive(*n, false);
        SetActive(buttonUpgradeMax, true);
        // There is no next level to compare with, so the plain stats panel replaces the upgrade
        // panel.
        SetCharacterCurrentInfo(characterNo, true);
    }
}

void UIPopupCharacterSelect::OnBuy() {
    Click();
    UserDataManager* profile = UserDataManager::instance();
    if (!selectItem || !profile) return;
    int no = selectItem->GetCharacterNo();
    const TableCharacterInfo* record = TableManager::GetOrCreate()->GetCharacterInfo(no);
    // Repeats the conditions behind the button, because the disabled button calls this too and
    // only gold prices are paid here.
    if (!record || record->PriceType != ItemPriceType::gold || profile->GetGold() < record->Price) return;
    // A fighter owned already is not sold twice.
    if (profile->GetCharacterInfo(no)) return;
    // The payment may still be refused. Nothing has been changed up to this point, so returning
    // leaves profile and display as they were.
    if (!profile->UseGold(record->Price)) return;
    RefreshGold(-record->Price);
    profile->AddNewCharacter(no);
    selectItem->RefreshItem(0);
    selectItem->SetSelect(true);
    SetActive(buttonBuy, false);
    // Needs the record that AddNewCharacter has just made; without it the upgrade panel would stay
    // hidden.
    SetCharacterUpgradeInfo(no);
    engine::Ref<Self> self(this);
    if (UIPopupManager* popups = Popups())
        popups->OpenPopup_GetCharacter(no, [self](int) {
            if (self) self->ShowGold(true);
        });
}

// Counts one rewarded video towards a fighter and unlocks it when the count reaches its price. The
// result arrives later, so the callback carries its own copies of fighter, slot and log
// parameters.
void UIPopupCharacterSelect::OnShowAds() {
    Click();
    if (!selectItem) return;
    int no = selectItem->GetCharacterNo();
    // The video is for the fighter selected when it was asked for, even if the answer comes late.
    int slot = selectItem->GetSlotIndex();
    std::map<std::string, std::string> parameters{{"CharacterNo", std::to_string(no)}};
    if (FBInit* analytics = FBInit::instance())
        analytics->LogEvent("Ads_CharacterStart", std::nullopt, parameters);
    if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI(true);
    AdManager* ads = AdManager::GetOrCreate();
    if (!ads) return;
    engine::Ref<Self> self(this);
    ads->ShowRewardVideo(AdsType::gameReward, [self, no, slot, parameters](int result) {
        if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI(false);
        // Only a result of 1 counts; otherwise the loading screen is gone and the video may be
        // asked for again.
        if (result != 1) return;
        if (FBInit* analytics = FBInit::instance())
            analytics->LogEvent("Ads_CharacterFinish", std::nullopt, parameters);
        const TableCharacterInfo* record = TableManager::GetOrCreate()->GetCharacterInfo(no);
        UserDataManager* profile = UserDataManager::instance();
        if (!record || !profile) return;
        // Comes before the test of self, so a watched video is counted even if the popup was
        // destroyed meanwhile.
        profile->AddCharacterShowAdsAmount(no);
        int count = profile->GetCharacterShowAdsCount(no);
        if (!self) return;
        // With a price of 3, the second video changes the label to "2/3" and the third unlocks the
        // fighter.
        if (count < record->Price)
            SetText(self->buyAdsCount, std::to_string(count) + "/" + std::to_string(record->Price));
        else
            self->UnlockCharacter(slot);
    });
}

// Grants the fighter in a slot of itemList and shows its upgrade panel. It doesn't test the unlock
// condition, so the caller must have done that.
void UIPopupCharacterSelect::UnlockCharacter(int selectIndex) {
    if (selectIndex < 0 || selectIndex >= static_cast<int>(itemList.size()) || !itemList[selectIndex]) return;
    UIScrollItem_Character* slot = itemList[static_cast<size_t>(selectIndex)].get();
    int no = slot->GetCharacterNo();
    UserDataManager* profile = UserDataManager::instance();
    if (!TableManager::GetOrCreate()->GetCharacterInfo(no) || !profile) return;
    profile->AddNewCharacter(no);
    slot->RefreshItem(0);
    // The player may have moved on during the video, so the slot is marked only if it is still the
    // selected one.
    if (selectItem.get() == slot) slot->SetSelect(true);
    SetActive(buttonBuy, false);
    SetActive(buttonBuyAds, false);
    // The unlock condition is met: its line would only mislead next to the upgrade panel.
    SetActive(UnlockInfo, false);
    SetCharacterUpgradeInfo(no);
    if (UIPopupManager* popups = Popups()) popups->OpenPopup_GetCharacter(no, nullptr);
}

void UIPopupCharacterSelect::OnUpgrade() {
    Click();
    // Taps are ignored while the effect is on screen, so each upgrade finishes before the next
    // begins. FinishUpgrade hides the effect and thereby opens the way again.
    if (LvUpEffect && LvUpEffect->activeSelf()) return;
    UserDataManager* profile = UserDataManager::instance();
    if (!selectItem || !profile) return;
    int no = selectItem->GetCharacterNo();
    const UserCharacterInfo* mine = profile->GetCharacterInfo(no);
    if (!mine) return;
    int lv = mine->lv;
    const TableCharacterAbilityInfo* next = TableManager::GetOrCreate()->GetCharacterAbilityInfo(no, lv + 1);
    // The same gold and card limits as in SetCharacterUpgradeInfo; change them together, or a lit
    // button will do nothing.
    if (!next || next->PriceType != ItemPriceType::gold || profile->GetGold() < next->Price ||
        mine->amount < next->upgradeNeedAmount)
        return;
    // Price, cards and level are held in locals, so the steps below don't depend on records that
    // the profile calls may change.
    int price = next->Price, cards = next->upgradeNeedAmount;
    // Gold is taken first because this is the step that can refuse; cards and level follow only
    // once it is paid.
    if (!profile->UseGold(price)) return;
    RefreshGold(-price);
    profile->AddCharacterCardAmount(no, -cards);
    profile->SetCharacterLv(no, lv + 1);
    selectItem->RefreshItem(0);
    selectItem->SetSelect(true);
    selectItem->Upgrade();
    SetActive(LvUpEffect, true);
    // Hidden until FinishUpgrade works out whether the next level is affordable.
    SetActive(buttonUpgrade, false);
    if (clipLvUp)
        if (SoundManager* sound = SoundManager::instance()) sound->PlayEffectSound(clipLvUp, 0);
    // An older routine still waiting would hide the new effect too early.
    if (lvUpCo) StopRoutine(lvUpCo);
    lvUpCo = StartRoutine(FinishUpgrade(no));
    // Sent after the new level is stored, so listeners that read the profile find the upgraded
    // fighter.
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->ProcessMessage(UIMessage(UIMessageDefine::UpgradeCharacterState));
}

// Ends the effect after its half second and redraws the panel from the profile. After an upgrade
// from 3 to 4 it offers 4 to 5, or shows the maximum button if there is no row for 5.
engine::Routine UIPopupCharacterSelect::FinishUpgrade(int characterNo) {
    co_await engine::Wait(kLvUpEffectSeconds);
    SetActive(LvUpEffect, false);
    // The handle is cleared so a later upgrade doesn't try to stop a routine that has ended.
    lvUpCo = {};
    SetCharacterUpgradeInfo(characterNo);
}

void UIPopupCharacterSelect::OnSelect2() {
    Click();
}

// Undoes what Open did to the lobby and header in modes 0 and 1. Mode 2 leaves them as they are,
// but the model is given back in each mode.
void UIPopupCharacterSelect::ClosePopup() {
    if (popupType == 0 || popupType == 1) {
        if (UIManager* ui = UIManager::instance()) {
            ui->SetMain();
            if (UIMain* lobby = ui->GetMainUI()) lobby->ShowChestBox(true);
        }
        ShowGold(true);
        if (UIGlobal* header = Header()) header->ShowLvExp(true);
    }
    FighterShowcase::Return(createCharacter, true);
}
