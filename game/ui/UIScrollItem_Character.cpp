/*
 * Draws one fighter's slot from a table record and the player's profile, and animates cards being
 * added to it. InitItem stores the record whose number the profile lookups use, so it has to come
 * first. RefreshItem shows the profile's state at once, while AddCharacterAmount runs a count on
 * the display and changes nothing in the profile. CountCards drives that count and CountPacer
 * tells it when a step is due and how many cards have been added. OnSelect works the other way,
 * writing the current fighter to the profile and then posting a message.
 */
#include "game/ui/UIScrollItem_Character.h"

#include <algorithm>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/core/NodeHelpers.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/TweenCurveScale.h"
#include "game/ui/UIConfig.h"
#include "game/ui/UIMessageProcess.h"

namespace {
const engine::Registration<UIScrollItem_Character> registration("UIScrollItem_Character", [](auto& f) {
    f.Field("name", &UIScrollItem_Character::name)
        .Field("characterImg", &UIScrollItem_Character::characterImg)
        .Field("select", &UIScrollItem_Character::select)
        .Field("free", &UIScrollItem_Character::free)
        .Field("remainTime", &UIScrollItem_Character::remainTime)
        .Field("Lv", &UIScrollItem_Character::Lv)
        .Field("txtLvPrefix", &UIScrollItem_Character::txtLvPrefix)
        .Field("txtLv", &UIScrollItem_Character::txtLv)
        .Field("CharacterCard", &UIScrollItem_Character::CharacterCard)
        .Field("CharacterLvup", &UIScrollItem_Character::CharacterLvup)
        .Field("CharacterCardAmount", &UIScrollItem_Character::CharacterCardAmount)
        .Field("CharacterUpgradeEnable", &UIScrollItem_Character::CharacterUpgradeEnable)
        .Field("lockIcon", &UIScrollItem_Character::lockIcon)
        .Field("button", &UIScrollItem_Character::button)
        .Field("addCardClip", &UIScrollItem_Character::addCardClip);
});

// Accepts null and returns null, so callers can pass an optional node and test just the result.
TweenCurveScale* ScaleTween(engine::Node* node) {
    return node ? node->GetComponent<TweenCurveScale>() : nullptr;
}

}  // namespace

std::string UIScrollItem_Character::CardText(int amount, int need) {
    return std::to_string(amount) + "/" + std::to_string(need);
}

// A need of zero or less counts as full, which also avoids dividing by zero. 7 of 20 gives 35, and
// 30 of 20 is capped at 100.
float UIScrollItem_Character::CardProgress(int amount, int need) {
    return need > 0 ? std::min(static_cast<float>(amount) / static_cast<float>(need) * 100.0f, 100.0f)
                    : 100.0f;
}

UIScrollItem_Character::CountPacer::CountPacer(int addAmount)
    : total(addAmount), step(CountStep(addAmount)), interval(CountInterval(addAmount)) {
    // Starting from the present game time makes the first Tick measure from the pacer's creation,
    // not from the clock's zero.
    if (TimeManager* clock = TimeManager::instance()) lastGameTime = clock->GetGameTime();
}

bool UIScrollItem_Character::CountPacer::Tick() {
    if (TimeManager* t = TimeManager::instance()) {
        const float now = t->GetGameTime();
        elapsed += now - lastGameTime;
        lastGameTime = now;
    } else {
        elapsed += engine::Time::unscaledDeltaTime();
    }
    // One call yields one step at most, and the time left over is kept: with an interval of 0.1
    // and 0.13 elapsed, 0.03 counts towards the next step.
    if (elapsed <= interval) return false;
    elapsed -= interval;
    // The cap makes the last step smaller when needed: 12 cards in steps of 5 go 5, 10, 12.
    addedSoFar = std::min(addedSoFar + step, total);
    return true;
}

void UIScrollItem_Character::Awake() {
    // The whole slot is the button unless the template names another.
    if (!button) button = node().GetComponent<engine::ui::Button>();
    if (!button) return;
    engine::Ref<UIScrollItem_Character> self(this);
    button->AddListener([self] {
        if (self) self->OnSelect();
    });
}

std::string UIScrollItem_Character::PortraitSprite(const TableCharacterInfo& record) {
    std::vector<std::string> names = engine::ui::SpriteAtlas::Names();
    // A UI value that is empty or not in the atlas falls through to the number, so fighter 7 gets
    // portrait_7.
    if (!record.UI.empty() && std::find(names.begin(), names.end(), record.UI) != names.end())
        return record.UI;
    return "portrait_" + std::to_string(record.No);
}

void UIScrollItem_Character::InitItem(int slotIdx, const TableCharacterInfo& record) {
    slotIndex = slotIdx;
    // The record is copied, so the slot does not depend on how long the caller's record lives.
    info = record;
    if (name) {
        name->SetText(info.Name);
        name->node().SetActive(true);
    }
    if (characterImg) characterImg->sprite = PortraitSprite(info);
    // Clears a selection left from an earlier use of the slot.
    SetSelect(false);
}

void UIScrollItem_Character::SetLvupValue(float value) {
    if (CharacterLvup) CharacterLvup->SetValueWithoutNotify(value);
}

void UIScrollItem_Character::RefreshItem(int type) {
    node().SetLocalScale({1, 1, 1});
    SetActive(select, false);
    SetActive(free, false);
    SetActive(CharacterCard, false);

    UserDataManager* profile = UserDataManager::instance();
    const UserCharacterInfo* mine = profile ? profile->GetCharacterInfo(info.No) : nullptr;
    // Read from the profile every time: a profile imported or reset since the last refresh may
    // own fewer fighters, and a stale flag would let the list choose a fighter nobody owns.
    isMine = mine != nullptr;
    if (mine) {
        if (txtLv) txtLv->SetText(std::to_string(mine->lv));
        SetActive(txtLvPrefix, true);
        SetActive(CharacterCard, true);
        // The cost of an upgrade stands in the row of the level it leads to, so a level 3 fighter
        // reads row 4. No such row means the fighter is at the top level.
        const TableCharacterAbilityInfo* next =
            TableManager::GetOrCreate()->GetCharacterAbilityInfo(info.No, mine->lv + 1);
        if (next) {
            // With 15 cards held and 20 needed the gauge stands at 75 and reads 15/20. The upgrade
            // mark appears from 20 cards on.
            float need = static_cast<float>(next->upgradeNeedAmount);
            SetLvupValue(need > 0 ? std::min(static_cast<float>(mine->amount) / need * 100.0f, 100.0f)
                                  : 100.0f);
            if (CharacterCardAmount)
                CharacterCardAmount->SetText(CardText(mine->amount, next->upgradeNeedAmount));
            SetActive(CharacterUpgradeEnable, mine->amount >= next->upgradeNeedAmount);
        } else {
            // At the top level the gauge is full whatever is held, so 37 cards read 37/MAX and no
            // upgrade is offered.
            SetLvupValue(100);
            if (CharacterCardAmount) CharacterCardAmount->SetText(std::to_string(mine->amount) + kMax);
            SetActive(CharacterUpgradeEnable, false);
        }
    } else {
        // The card gauge was hidden at the top and stays so for a fighter not owned. The level is
        // emptied too, as the slot may have shown an owned fighter before.
        if (txtLv) txtLv->SetText("");
        SetActive(txtLvPrefix, false);
        SetActive(CharacterUpgradeEnable, false);
    }
    if (type != 2) {
        UIConfig* config = UIConfig::instance();
        // Index 0 is for an owned fighter and 1 for one not owned. Without a config the same
        // choice falls to the default or the greyscale material.
        int material = isMine ? 0 : 1;
        if (characterImg)
            characterImg->material =
                config ? config->GetUIMaterial(material)
                       : (isMine ? engine::ui::UIMaterial::Default : engine::ui::UIMaterial::GrayScale);
        isSelectable = isMine;
    }
    SetActive(lockIcon, !isMine);
    if (remainTime) {
        remainTime->node().SetActive(true);
        // Mode 0 and fighters not owned get an empty text, which also wipes one set by an earlier
        // refresh.
        remainTime->SetText(type != 0 && isMine ? kReady : "");
    }
}

void UIScrollItem_Character::SetSelect(bool enable) {
    SetActive(select, enable);
}

void UIScrollItem_Character::OnSelect() {
    UIMessage message(UIMessageDefine::SelectCharacter, slotIndex);
    UserDataManager* profile = UserDataManager::instance();
    // A missing profile is treated like a fighter not owned: the current fighter stays, and param2
    // is set to 1 so that listeners can tell the two cases apart.
    if (profile && profile->GetCharacterInfo(info.No))
        profile->SetCurrentCharacterNo(info.No);
    else
        message.param2 = 1;
    // Posted last, so a listener that reads the current fighter from the profile finds the new
    // one.
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate()) bus->ProcessMessage(message);
}

void UIScrollItem_Character::Upgrade() {
    if (TweenCurveScale* tween = ScaleTween(Lv.get())) {
        // Stopping first lets a second upgrade restart a pop that is still running.
        tween->Stop(true);
        tween->Play(true);
    }
}

// Larger amounts take larger steps to keep the count short: 10 cards go by 1, 11 to 50 by 5, and
// 51 or more by 10.
int UIScrollItem_Character::CountStep(int addAmount) {
    if (addAmount > 50) return 10;
    if (addAmount > 10) return 5;
    return 1;
}

// Spreads the steps over about three seconds, with at most 0.1 seconds between them. 10 cards make
// 10 steps, where 0.3 is capped to 0.1, about one second in all; 500 cards make 50 steps of 0.06.
// An amount of 0 has no steps and takes the 0.1 branch, which avoids a division by zero.
float UIScrollItem_Character::CountInterval(int addAmount) {
    int steps = addAmount / CountStep(addAmount);
    return steps > 0 ? std::min(3.0f / static_cast<float>(steps), 0.1f) : 0.1f;
}

void UIScrollItem_Character::AddCharacterAmount(int prevAmount, int addAmount) {
    UserDataManager* profile = UserDataManager::instance();
    const UserCharacterInfo* mine = profile ? profile->GetCharacterInfo(info.No) : nullptr;
    if (!mine) return;
    const TableCharacterAbilityInfo* next =
        TableManager::GetOrCreate()->GetCharacterAbilityInfo(info.No, mine->lv + 1);
    int needAmount = next ? next->upgradeNeedAmount : 0;
    // With no next level there is no need to measure against, so needAmount is 0 and CountCards
    // must go by isMax instead.
    bool isMax = next == nullptr;
    // Two counts would write over each other's text and gauge, so a running one is stopped and the
    // new one starts from its own prevAmount.
    if (addAmountCo) StopRoutine(addAmountCo);
    addAmountCo = StartRoutine(CountCards(prevAmount, addAmount, needAmount, isMax, [](int) {}));
}

engine::Routine UIScrollItem_Character::CountCards(int prevAmount, int addAmount, int needAmount, bool isMax,
                                                   std::function<void(int)> finish) {
    if (isMax) SetLvupValue(100);
    TweenCurveScale* tween = CharacterCardAmount ? ScaleTween(&CharacterCardAmount->node()) : nullptr;
    CountPacer pacer(addAmount);
    // An amount of zero or less is done at once, so the text stays as it was and no sound plays.
    while (!pacer.Done()) {
        // This wait just sets how often the pacer is asked. While the game clock stands still the
        // loop keeps turning, but Tick reports no step.
        co_await engine::WaitRealtime(1.0f / 60);
        if (!pacer.Tick()) continue;
        const int shown = prevAmount + pacer.added();
        if (isMax) {
            if (CharacterCardAmount) CharacterCardAmount->SetText(std::to_string(shown) + kMax);
        } else {
            const float value = CardProgress(shown, needAmount);
            SetLvupValue(value);
            // The mark is switched on as the count reaches the need and is not switched off here.
            // From 18 held with 4 added and 20 needed, the gauge goes 95, 100, 100, 100 and the
            // mark lights on the second step.
            if (value >= 100) SetActive(CharacterUpgradeEnable, true);
            if (CharacterCardAmount) CharacterCardAmount->SetText(CardText(shown, needAmount));
        }
        if (tween) {
            tween->Stop(true);
            tween->Play(true);
        }
        if (addCardClip)
            if (SoundManager* sound = SoundManager::instance()) sound->PlayEffectSound(addCardClip, 0);
    }
    if (tween) tween->Stop(true);
    // The handle is cleared before finish runs, so IsCounting is already false inside that
    // callback.
    addAmountCo = {};
    if (finish) finish(0);
}
