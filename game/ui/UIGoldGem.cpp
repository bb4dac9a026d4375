/*
 * Shows the profile's gold as a number and each change as a signed label that a timed routine
 * hides again. RefreshGold updates the number through SetGold, then adds the label and, unless
 * gold was lost, the effect and sound. The routine's handle is kept so that a new change can
 * replace the running timer.
 */
#include "game/ui/UIGoldGem.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/NodeHelpers.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"

namespace {
const engine::Registration<UIGoldGem> registration("UIGoldGem", [](auto& f) {
    f.Field("Gold", &UIGoldGem::Gold)
        .Field("Text_Gold", &UIGoldGem::Text_Gold)
        .Field("AddGold", &UIGoldGem::AddGold)
        .Field("Text_AddGold", &UIGoldGem::Text_AddGold)
        .Field("Icon_Gold", &UIGoldGem::Icon_Gold)
        .Field("Get_GoldEffect", &UIGoldGem::Get_GoldEffect)
        .Field("GetGoldSound", &UIGoldGem::GetGoldSound)
        .Field("Rank", &UIGoldGem::Rank)
        .Field("Text_RankPoint", &UIGoldGem::Text_RankPoint)
        .Field("AddRankPoint", &UIGoldGem::AddRankPoint)
        .Field("Text_AddRankPoint", &UIGoldGem::Text_AddRankPoint)
        .Field("Icon_RankPoint", &UIGoldGem::Icon_RankPoint)
        .Field("Get_RankPointEffect", &UIGoldGem::Get_RankPointEffect)
        .Field("GetRankPointSound", &UIGoldGem::GetRankPointSound);
});

}  // namespace

void UIGoldGem::Awake() {
    if (Text_Gold) Text_Gold->SetText("0");
}

void UIGoldGem::OnEnable() {
    SetActive(Gold, true);
    // A label or effect left on when the header was hidden does not reappear with it.
    SetActive(Get_GoldEffect, false);
    SetActive(AddGold, false);
}

void UIGoldGem::OnDisable() {
    if (UserDataManager* profile = UserDataManager::instance()) SetGold(profile->GetGold());
}

void UIGoldGem::SetGold(int amount) {
    if (!Text_Gold) return;
    auto* counter = Text_Gold->node().GetComponent<UINumericChange>();
    // The number is animated only while its text is active in the hierarchy; a hidden text gets
    // the final number at once.
    if (counter && Text_Gold->node().activeInHierarchy())
        counter->SetNumber(amount);
    else {
        // A count still running would write over the plain number set next, so it is stopped
        // first.
        if (counter && counter->ShowTotalScore) counter->StopRoutine(counter->ShowTotalScore);
        Text_Gold->SetText(std::to_string(amount));
    }
}

void UIGoldGem::RefreshGold(int addAmount) {
    if (UserDataManager* profile = UserDataManager::instance()) SetGold(profile->GetGold());
    SetActive(AddGold, true);
    // A negative number brings its own sign, so -50 shows "-50" while 50 needs the plus added to
    // show "+50". Zero takes the gain branch.
    if (addAmount < 0) {
        if (Text_AddGold) Text_AddGold->SetText(std::to_string(addAmount));
    } else {
        if (Text_AddGold) Text_AddGold->SetText("+" + std::to_string(addAmount));
        SetActive(Get_GoldEffect, true);
        if (Get_GoldEffect)
            for (auto* particles : Get_GoldEffect->GetComponentsInChildren<engine::ParticleSystem>())
                particles->Play();
        if (SoundManager* sound = SoundManager::instance(); sound && GetGoldSound)
            sound->PlayEffectSound(GetGoldSound, 0);
    }
    if (node().activeInHierarchy()) {
        // Restarting the timer gives the newest label its full kAddLabelSeconds; the older timer
        // would hide it too early.
        if (hideCo) StopRoutine(hideCo);
        hideCo = StartRoutine(HideAddLabel());
    }
}

engine::Routine UIGoldGem::HideAddLabel() {
    co_await engine::WaitRealtime(kAddLabelSeconds);
    SetActive(AddGold, false);
    SetActive(Get_GoldEffect, false);
}

void UIGoldGem::Show(int, int gold) {
    // The first argument is ignored, and zero gold hides the whole counter.
    SetActive(Gold, gold != 0);
}
