/*
 * Takes one reward card from being dealt to being paid out. SetInfo stores the reward and prepares
 * its face with the progress held before the payout. OnSelect only sends a message with the card's
 * index; Select does the real work, marking the card revealed, starting the turn and paying the
 * profile. A fighter reward is paid in full at once, and CountCards then only replays the gain on
 * screen. The stored routine handles let SetInfo and Select stop earlier animations before new
 * ones start.
 */
#include "game/ui/UIItem_ChestReward.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIGoodsList.h"
#include "game/ui/UILanguageText.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIScrollItem_Character.h"

namespace {
const engine::Registration<UIItem_ChestReward> registration("UIItem_ChestReward", [](auto& f) {
    f.Field("selectEnable", &UIItem_ChestReward::selectEnable)
        .Field("selectComplete", &UIItem_ChestReward::selectComplete)
        .Field("Character", &UIItem_ChestReward::Character)
        .Field("CharacterIcon", &UIItem_ChestReward::CharacterIcon)
        .Field("CharacterAmount", &UIItem_ChestReward::CharacterAmount)
        .Field("CharacterLvup", &UIItem_ChestReward::CharacterLvup)
        .Field("CharacterCardAmount", &UIItem_ChestReward::CharacterCardAmount)
        .Field("CharacterUpgradeEnable", &UIItem_ChestReward::CharacterUpgradeEnable)
        .Field("Gold", &UIItem_ChestReward::Gold)
        .Field("GoldGoods", &UIItem_ChestReward::GoldGoods)
        .Field("GoldAmount", &UIItem_ChestReward::GoldAmount)
        .Field("button", &UIItem_ChestReward::button)
        .Field("addCardClip", &UIItem_ChestReward::addCardClip);
});

}  // namespace

void UIItem_ChestReward::Awake() {
    if (!button) return;
    engine::Ref<UIItem_ChestReward> self(this);
    button->AddListener([self] {
        if (self) self->OnSelect();
    });
}

void UIItem_ChestReward::SetInfo(int index, const FindChestInfo& info) {
    itemIndex = index;
    chestInfo = info;
    revealed = false;
    // Both routines write to things this method sets up, namely the scale, the bar and the card
    // text. One left over from the last reward would spoil the new face.
    if (turnCo) StopRoutine(turnCo);
    if (countCo) StopRoutine(countCo);
    // A turn stopped halfway leaves the card narrowed, so full width is restored here.
    node().SetLocalScale({1, 1, 1});
    SetActive(selectComplete, false);
    SetActive(selectEnable, true);
    if (info.ItemType == RewardItemType::gold) {
        SetActive(Gold, true);
        SetActive(Character, false);
        if (UIGoodsList* pool = UIGoodsList::instance()) {
            // The display of the last reward goes back to the pool before a new one is requested,
            // so it can be reused when the name matches.
            if (createGoods) pool->ReturnGoodsItem(createGoods.get());
            createGoods = pool->SetGoodsItem(GoldGoods.get(), info.goods);
        }
        if (GoldAmount) GoldAmount->SetText(std::to_string(info.Amount));
        return;
    }
    SetActive(Character, true);
    SetActive(Gold, false);
    if (const TableCharacterInfo* record = TableManager::GetOrCreate()->GetCharacterInfo(info.Item))
        if (CharacterIcon) CharacterIcon->sprite = UIScrollItem_Character::PortraitSprite(*record);
    if (CharacterAmount) CharacterAmount->SetText("x" + std::to_string(info.Amount));
    UserDataManager* profile = UserDataManager::instance();
    const UserCharacterInfo* mine = profile ? profile->GetCharacterInfo(info.Item) : nullptr;
    // A fighter the profile does not have counts as 0 cards at level 1, so its progress is
    // measured against level 2.
    ShowProgress(mine ? mine->amount : 0, mine ? mine->lv : 1);
}

void UIItem_ChestReward::ShowProgress(int cards, int lv) {
    const TableCharacterAbilityInfo* next =
        TableManager::GetOrCreate()->GetCharacterAbilityInfo(chestInfo.Item, lv + 1);
    // No ability record for the next level means the fighter is at its top level: the bar is full
    // and there is nothing to upgrade to.
    if (!next) {
        if (CharacterLvup) CharacterLvup->SetValue(100);
        if (CharacterCardAmount)
            CharacterCardAmount->SetText(std::to_string(cards) + UIScrollItem_Character::kMax);
        SetActive(CharacterUpgradeEnable, false);
        return;
    }
    // With 30 cards of 40 needed the bar stands at 75; 50 cards would give 125 and are capped at
    // 100. A need of zero or less counts as full, which also avoids dividing by zero.
    int need = next->upgradeNeedAmount;
    float value =
        need > 0 ? std::min(static_cast<float>(cards) / static_cast<float>(need) * 100.0f, 100.0f) : 100.0f;
    if (CharacterLvup) CharacterLvup->SetValue(value);
    if (CharacterCardAmount) CharacterCardAmount->SetText(UIScrollItem_Character::CardText(cards, need));
    SetActive(CharacterUpgradeEnable, cards >= need);
}

void UIItem_ChestReward::OnSelect() {
    // The active state of selectEnable doubles as the "can be picked" flag that ShowSelect and
    // Select switch, so taps are ignored while it is off.
    if (!selectEnable || !selectEnable->activeSelf()) return;
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->ProcessMessage(UIMessage(UIMessageDefine::SelectChesetItem, itemIndex));
}

void UIItem_ChestReward::ShowSelect(bool enable) {
    if (revealed) return;
    SetActive(selectEnable, enable);
}

void UIItem_ChestReward::Select() {
    // From here on ShowSelect leaves this card alone, so it cannot be offered again until SetInfo
    // deals a new reward.
    revealed = true;
    SetActive(selectEnable, false);
    SetActive(selectComplete, true);
    if (turnCo) StopRoutine(turnCo);
    turnCo = StartRoutine(Turn());
    UserDataManager* profile = UserDataManager::instance();
    // Without a profile the card still turns, but nothing is paid or counted.
    if (!profile) return;
    if (chestInfo.ItemType == RewardItemType::gold) {
        profile->AddGold(chestInfo.Amount);
        RefreshHeaderGold(chestInfo.Amount);
        return;
    }
    // The amount and level are copied before the payout because the count must start from the old
    // total; read afterwards, the amount would already include the new cards.
    const UserCharacterInfo* mine = profile->GetCharacterInfo(chestInfo.Item);
    int prevAmount = mine ? mine->amount : 0;
    int lv = mine ? mine->lv : 1;
    profile->AddCharacterCardAmount(chestInfo.Item, chestInfo.Amount);
    const TableCharacterAbilityInfo* next =
        TableManager::GetOrCreate()->GetCharacterAbilityInfo(chestInfo.Item, lv + 1);
    if (countCo) StopRoutine(countCo);
    // At the top level there is no next record, so the needed amount is passed as 0 and isMax
    // tells the routine not to use it.
    countCo =
        StartRoutine(CountCards(prevAmount, chestInfo.Amount, next ? next->upgradeNeedAmount : 0, !next));
    // Sent after the payout, so that receivers read the new card total; UIMain answers it with
    // RefreshCharacterUpgradeInfo.
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->ProcessMessage(UIMessage(UIMessageDefine::UpgradeCharacterState));
}

// The card turns over: it narrows to an edge and opens again, face up.
engine::Routine UIItem_ChestReward::Turn() {
    float t = 0;
    while (t < 2 * kTurnTime) {
        co_await engine::NextFrame();
        // Unscaled time keeps the turn at the same speed when the game's time scale is changed.
        t += engine::Time::unscaledDeltaTime();
        // Width falls from 1 to 0 in the first half and rises back in the second. With kTurnTime
        // 0.12, t = 0.06 gives 0.5, t = 0.12 gives 0 and t = 0.18 gives 0.5 again.
        float x = t < kTurnTime ? 1 - t / kTurnTime : std::min((t - kTurnTime) / kTurnTime, 1.0f);
        // The lower limit keeps the horizontal scale from reaching zero at the edge.
        node().SetLocalScale({std::max(x, 0.02f), 1, 1});
    }
    node().SetLocalScale({1, 1, 1});
}

engine::Routine UIItem_ChestReward::CountCards(int prevAmount, int addAmount, int needAmount, bool isMax) {
    if (isMax && CharacterLvup) CharacterLvup->SetValue(100);
    UIScrollItem_Character::CountPacer pacer(addAmount);
    while (!pacer.Done()) {
        co_await engine::WaitRealtime(1.0f / 60);
        // A tick that adds no card skips the text and the sound as well.
        if (!pacer.Tick()) continue;
        // The pacer counts only the added cards, so the old total is put back: 12 held and 3
        // counted so far show 15.
        const int shown = prevAmount + pacer.added();
        if (isMax) {
            if (CharacterCardAmount)
                CharacterCardAmount->SetText(std::to_string(shown) + UIScrollItem_Character::kMax);
        } else {
            const float value = UIScrollItem_Character::CardProgress(shown, needAmount);
            if (CharacterLvup) CharacterLvup->SetValue(value);
            // The mark is only ever switched on here; its starting state comes from ShowProgress.
            if (value >= 100) SetActive(CharacterUpgradeEnable, true);
            if (CharacterCardAmount)
                CharacterCardAmount->SetText(UIScrollItem_Character::CardText(shown, needAmount));
        }
        if (addCardClip)
            if (SoundManager* sound = SoundManager::instance()) sound->PlayEffectSound(addCardClip, 0);
    }
    // Clearing the handle is what makes IsCounting report that the count has ended.
    countCo = {};
}
