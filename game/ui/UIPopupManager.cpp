/*
 * Shows and hides the popup nodes wired into its slots and keeps the open ones in currentPopup,
 * oldest first. The typed openers go through OpenSlot, which pushes the node with OpenPopup and
 * then lets a small lambda fill the popup's component. ClosePopup takes the top entry off again,
 * and PlaceBackground moves or hides the one dimming node that all popups share. The loading
 * overlays are switched directly and never enter the stack here, so closing popups leaves them
 * alone.
 */
#include "game/ui/UIPopupManager.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/core/NodeHelpers.h"
#include "game/online/BannerManager.h"
#include "game/services/AdManager.h"
#include "game/ui/UIPopupCharacterSelect.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_ChangeNickName.h"
#include "game/ui/UIPopup_ChestOpen.h"
#include "game/ui/UIPopup_GemRestore.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIPopup_LevelUp.h"
#include "game/ui/UIPopup_LevelUpCharacter.h"
#include "game/ui/UIPopup_Ranking.h"
#include "game/ui/UIPopup_Rate.h"
#include "game/ui/UIPopup_Respawn.h"
#include "game/ui/UIPopup_RewardAds.h"
#include "game/ui/UIPopup_Setting.h"
#include "game/ui/UIPopup_Shop.h"
#include "game/ui/UIPopup_ShopCard.h"
#include "game/ui/UIPopup_StageSelect.h"

namespace {
// The strings are the names the fields are registered under. They mix the prefixes Pop_ and
// Popup_, and OpenPopupByName compares against the same spellings, so a renamed slot has to change
// in both places.
const engine::Registration<UIPopupManager> registration("UIPopupManager", [](auto& f) {
    f.Field("PopupBG", &UIPopupManager::PopupBG)
        .Field("Pop_StageSelect", &UIPopupManager::Pop_StageSelect)
        .Field("Pop_CharacterSelect", &UIPopupManager::Pop_CharacterSelect)
        .Field("Pop_StageNextStep", &UIPopupManager::Pop_StageNextStep)
        .Field("Pop_GameResult", &UIPopupManager::Pop_GameResult)
        .Field("Pop_Rank", &UIPopupManager::Pop_Rank)
        .Field("Pop_Notice", &UIPopupManager::Pop_Notice)
        .Field("Pop_LevelUp", &UIPopupManager::Pop_LevelUp)
        .Field("Pop_ChangeNickName", &UIPopupManager::Pop_ChangeNickName)
        .Field("Popup_Rate", &UIPopupManager::Popup_Rate)
        .Field("Popup_ChestOpen", &UIPopupManager::Popup_ChestOpen)
        .Field("Popup_ShopCard", &UIPopupManager::Popup_ShopCard)
        .Field("Popup_GetCharacter", &UIPopupManager::Popup_GetCharacter)
        .Field("Popup_Setting", &UIPopupManager::Popup_Setting)
        .Field("Popup_Shop", &UIPopupManager::Popup_Shop)
        .Field("Popup_CharacterLvUpInfo", &UIPopupManager::Popup_CharacterLvUpInfo)
        .Field("Popup_GemRestore", &UIPopupManager::Popup_GemRestore)
        .Field("Popup_Respawn", &UIPopupManager::Popup_Respawn)
        .Field("Popup_RewardAds", &UIPopupManager::Popup_RewardAds)
        .Field("Pop_Loading", &UIPopupManager::Pop_Loading)
        .Field("Pop_Loading2", &UIPopupManager::Pop_Loading2);
});

}  // namespace

// Starts from an empty stack. The nodes are switched off directly rather than through ClosePopup,
// so no popup's closing hook runs here.
void UIPopupManager::Init() {
    currentPopup.clear();
    node().SetActive(true);
    SetActive(PopupBG, false);
    for (auto* slot :
         {&Pop_StageSelect, &Pop_CharacterSelect, &Pop_StageNextStep, &Pop_GameResult, &Pop_Rank,
          &Pop_LevelUp, &Popup_Rate, &Popup_ChestOpen, &Popup_ShopCard, &Popup_GetCharacter, &Popup_Setting,
          &Popup_Shop, &Popup_CharacterLvUpInfo, &Popup_GemRestore, &Popup_Respawn, &Popup_RewardAds})
        SetActive(*slot, false);
    // The tag is a null pointer used only for its type: T is read from it with decltype, which
    // lets one lambda serve five component classes. An unset slot or a node without the component
    // is skipped.
    auto initList = [](const engine::Ref<engine::Node>& slot, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (slot)
            if (T* popup = slot->GetComponent<T>()) popup->InitList();
    };
    initList(Pop_StageSelect, static_cast<UIPopup_StageSelect*>(nullptr));
    initList(Pop_CharacterSelect, static_cast<UIPopupCharacterSelect*>(nullptr));
    initList(Popup_Shop, static_cast<UIPopup_Shop*>(nullptr));
    initList(Popup_ShopCard, static_cast<UIPopup_ShopCard*>(nullptr));
    initList(Pop_Rank, static_cast<UIPopup_Ranking*>(nullptr));
    SetActive(Pop_Loading, false);
    SetActive(Pop_Loading2, false);
    // Every rewarded video shows the loading cover while it is being fetched.
    engine::Ref<UIPopupManager> self(this);
    // AdManager keeps this handler beyond the call, so it captures a Ref and tests it instead of
    // relying on a raw this pointer.
    AdManager::SetLoadingCover([self](bool show) {
        if (self) self->ShowLoadingUI(show);
    });
}

// Pushes POPUP as the new top of the stack; null is ignored.
void UIPopupManager::OpenPopup(engine::Node* popup) {
    if (!popup) return;
    SetActive(PopupBG, true);
    popup->SetActive(true);
    engine::Vec3 p = popup->localPosition();
    // The depth uses the stack size before the push: the first popup sits at 0, the second at
    // -300, the third at -600. Only z changes, so x and y stay as laid out.
    popup->SetLocalPosition({p.x, p.y, static_cast<float>(currentPopup.size()) * kPopupDepthStep});
    currentPopup.emplace_back(popup);
    // The order of these two moves matters: the background goes last, then the popup goes after
    // it, which leaves the background directly before the new popup among their siblings.
    if (PopupBG) PopupBG->SetAsLastSibling();
    popup->SetAsLastSibling();
    if (BannerManager* banner = BannerManager::instance()) banner->ShowVideoBanner(false);
}

// The popups are compared by node address, so an unset slot matches nothing. The fighter choice is
// protected only while its popupType is 2, so the answer for that node can change between
// openings.
bool UIPopupManager::IsProtected(engine::Node& popup) const {
    if (&popup == Pop_GameResult.get() || &popup == Popup_GetCharacter.get() ||
        &popup == Popup_ChestOpen.get())
        return true;
    if (&popup == Pop_CharacterSelect.get())
        if (auto* select = popup.GetComponent<UIPopupCharacterSelect>()) return select->popupType == 2;
    return false;
}

// Lets the top popup run its own closing hook, then hides its node and removes its entry. A true
// result also covers a back press that a protected popup swallowed.
bool UIPopupManager::ClosePopup(bool backButton) {
    bool result = false;
    // Popups destroyed while open leave the stack on their own.
    std::erase_if(currentPopup, [](const engine::Ref<engine::Node>& p) { return !p; });
    if (!currentPopup.empty()) {
        size_t topIndex = currentPopup.size() - 1;
        // This is a copy, not a reference into the vector: the hook below may open popups, and a
        // growing vector would move its elements.
        engine::Ref<engine::Node> top = currentPopup[topIndex];
        // Leaves before the hook and before the background is touched, so a swallowed back press
        // closes nothing.
        if (backButton && IsProtected(*top)) return true;
        if (auto* popup = top->GetComponent<UIPopup>()) popup->ClosePopup();
        // Tested again because the hook may have destroyed the node.
        if (top) top->SetActive(false);
        // The hook may have opened popups of its own: remove this one where it stood.
        if (topIndex < currentPopup.size() && currentPopup[topIndex] == top) {
            currentPopup.erase(currentPopup.begin() + static_cast<std::ptrdiff_t>(topIndex));
        } else {
            // The stack has shifted, so the latest entry for this popup is searched from the back.
            // A reverse iterator's base() points one element further on, hence std::next: in [A,
            // B, C] with B found, it.base() is C and std::next(it).base() is B. If the hook
            // already removed the entry, nothing is erased.
            auto it = std::find(currentPopup.rbegin(), currentPopup.rend(), top);
            if (it != currentPopup.rend()) currentPopup.erase(std::next(it).base());
        }
        result = true;
    }
    // Runs even when no popup was closed, because dropping destroyed entries may have emptied the
    // stack or changed the oldest popup.
    PlaceBackground();
    return result;
}

void UIPopupManager::PlaceBackground() {
    if (!PopupBG) return;
    if (currentPopup.empty() || !currentPopup.front()) {
        PopupBG->SetActive(false);
        return;
    }
    // Directly beneath the oldest popup still open, so it covers what lies under every popup.
    engine::Node* oldest = currentPopup.front().get();
    int at = oldest->GetSiblingIndex();
    // Taking the background out from in front of the popup moves the popup down by one. With the
    // background at 2 and the popup at 5, the target is 4 and the popup ends at 5 again; with the
    // background at 7, the target is 5 and the popup moves to 6.
    PopupBG->SetSiblingIndex(PopupBG->GetSiblingIndex() < at ? at - 1 : at);
}

// Relies on the respawn popup being on top when it is active, since ClosePopup closes whatever is
// the top entry.
void UIPopupManager::ClosePopup_Respawn() {
    if (Popup_Respawn && Popup_Respawn->activeSelf()) ClosePopup(false);
}

// Looks at the stack and not at the node's active flag.
bool UIPopupManager::IsOpen(const engine::Node* popup) const {
    return std::any_of(currentPopup.begin(), currentPopup.end(),
                       [popup](auto& p) { return p.get() == popup; });
}

// Null for an empty stack, and also when the top node was destroyed, since such entries stay until
// the next ClosePopup.
engine::Node* UIPopupManager::TopPopup() const {
    return currentPopup.empty() ? nullptr : currentPopup.back().get();
}

// The node is pushed and shown before OPEN runs on its component. An unset slot opens nothing,
// while a missing component is logged with the popup already on the stack, so it still has to be
// closed. T must be named by the caller; F is deduced.
template <class T, class F>
void UIPopupManager::OpenSlot(const engine::Ref<engine::Node>& slot, F&& open) {
    if (!slot) {
        engine::Log::Error("UIPopupManager: a popup slot is not set");
        return;
    }
    OpenPopup(slot.get());
    if (T* popup = slot->GetComponent<T>())
        open(*popup);
    else
        engine::Log::Error("UIPopupManager: " + slot->name() + " has no " + std::string(typeid(T).name()));
}

void UIPopupManager::OpenPopup_SelectStage() {
    OpenSlot<UIPopup_StageSelect>(Pop_StageSelect, [](auto& p) { p.Open(); });
}
void UIPopupManager::OpenPopup_CharacterSelect(int type, int selectCharacterNo) {
    OpenSlot<UIPopupCharacterSelect>(Pop_CharacterSelect, [&](auto& p) { p.Open(type, selectCharacterNo); });
}
void UIPopupManager::OpenPopup_StageNextStep(int currentStep, int maxStep) {
    OpenSlot<UIPopupStageNextStep>(Pop_StageNextStep, [&](auto& p) {
        p.SetStepCount(maxStep);
        p.Open(currentStep);
    });
}
void UIPopupManager::OpenPopup_GameResult(GameResultInfo info) {
    OpenSlot<UIPopupGameResult>(Pop_GameResult, [&](auto& p) { p.Open(info); });
}
// The lambda captures CALLBACK by reference and moves it on. That holds because OpenSlot runs the
// lambda at most once and before it returns; the other openers with a callback depend on the same.
void UIPopupManager::OpenPopup_Notice(UIPopupOKStype type, int stringCode,
                                      std::function<void(int)> callback) {
    OpenSlot<UIPopup_Notice>(Pop_Notice, [&](auto& p) { p.Open(type, stringCode, std::move(callback)); });
}
void UIPopupManager::OpenPopup_Ranking() {
    OpenSlot<UIPopup_Ranking>(Pop_Rank, [](auto& p) { p.ShowRankData(); });
}
void UIPopupManager::OpenPopup_LevelUp(int grade, bool isReward, std::function<void()> closePopup) {
    OpenSlot<UIPopup_LevelUp>(Pop_LevelUp,
                              [&](auto& p) { p.SetInfo(grade, isReward, std::move(closePopup)); });
}
void UIPopupManager::OpenPopup_ChangeNickName() {
    OpenSlot<UIPopup_ChangeNickName>(Pop_ChangeNickName, [](auto& p) { p.Open(); });
}
// There is nothing to fill in, but going through OpenSlot still reports a missing component.
void UIPopupManager::OpenPopup_Rate() {
    OpenSlot<UIPopup_Rate>(Popup_Rate, [](auto&) {});
}

bool UIPopupManager::OpenPopupByName(const std::string& name) {
    const std::pair<const char*, void (UIPopupManager::*)()> openers[] = {
        {"Pop_StageSelect", &UIPopupManager::OpenPopup_SelectStage},
        {"Pop_Rank", &UIPopupManager::OpenPopup_Ranking},
        {"Pop_ChangeNickName", &UIPopupManager::OpenPopup_ChangeNickName},
        {"Popup_Rate", &UIPopupManager::OpenPopup_Rate},
        {"Popup_ShopCard", &UIPopupManager::OpenPopup_ShopCard},
        {"Popup_Setting", &UIPopupManager::OpenPopup_Setting},
        {"Popup_Shop", &UIPopupManager::OpenPopup_Shop},
        {"Popup_CharacterLvUpInfo", &UIPopupManager::OpenPopup_CharacterLvUpInfo},
    };
    for (const auto& [slot, open] : openers)
        if (name == slot) {
            (this->*open)();
            // True means the name is known, not that a popup opened: an unset slot is only logged,
            // and OpenPopup_ShopCard may return early.
            return true;
        }
    return false;
}
void UIPopupManager::OpenPopup_ChestOpen(const FindChestList& reward) {
    OpenSlot<UIPopup_ChestOpen>(Popup_ChestOpen, [&](auto& p) { p.Open(reward); });
}
void UIPopupManager::OpenPopup_ShopCard() {
    // The card shop never opens over the in-app shop.
    if (Popup_Shop && Popup_Shop->activeSelf()) return;
    OpenSlot<UIPopup_ShopCard>(Popup_ShopCard, [](auto& p) { p.Open(); });
}
void UIPopupManager::OpenPopup_GetCharacter(int characterNo, std::function<void(int)> finish) {
    OpenSlot<UIPopup_GetCharacter>(Popup_GetCharacter,
                                   [&](auto& p) { p.Open(characterNo, std::move(finish)); });
}
void UIPopupManager::OpenPopup_Setting() {
    OpenSlot<UIPopup_Setting>(Popup_Setting, [](auto& p) { p.Open(); });
}
void UIPopupManager::OpenPopup_Shop() {
    OpenSlot<UIPopup_Shop>(Popup_Shop, [](auto& p) { p.Open(); });
}
void UIPopupManager::OpenPopup_CharacterLvUpInfo() {
    OpenSlot<UIPopup_LevelUpCharacter>(Popup_CharacterLvUpInfo, [](auto& p) { p.Open(); });
}
void UIPopupManager::OpenPopup_GemRestore(int amount, std::function<void(int)> callback) {
    OpenSlot<UIPopup_GemRestore>(Popup_GemRestore, [&](auto& p) { p.Open(amount, std::move(callback)); });
}
void UIPopupManager::OpenPopup_Respawn(int type, int amount, std::function<void(int)> callback) {
    OpenSlot<UIPopup_Respawn>(Popup_Respawn, [&](auto& p) { p.Open(type, amount, std::move(callback)); });
}
void UIPopupManager::OpenPopup_RewardAds(int type, std::function<void(int)> callback) {
    OpenSlot<UIPopup_RewardAds>(Popup_RewardAds, [&](auto& p) { p.Open(type, std::move(callback)); });
}

// The running time-out is stopped first, so an old timer can't hide a newer cover: shown at 0 s
// and again at 8 s, it hides itself at 18 s and not at 10 s.
void UIPopupManager::ShowLoadingUI(bool enable) {
    if (loadingCo) StopRoutine(loadingCo);
    if (enable) {
        SetActive(Pop_Loading, true);
        loadingCo = StartRoutine(LoadingTimeout());
    } else {
        SetActive(Pop_Loading, false);
    }
}

engine::Routine UIPopupManager::LoadingTimeout() {
    // Real time: a lost advertisement callback must not lock the screen, even in a paused match.
    co_await engine::WaitRealtime(kLoadingTimeout);
    SetActive(Pop_Loading, false);
}

void UIPopupManager::ShowLoadingUI2(bool enable) {
    SetActive(Pop_Loading2, enable);
}

// Works on the component directly, so the ranking popup is neither opened nor required to be open.
void UIPopupManager::UpdateRankMyInfo(const std::string& userKey) {
    if (Pop_Rank)
        if (auto* ranking = Pop_Rank->GetComponent<UIPopup_Ranking>()) ranking->UpdateMyInfo(userKey);
}

void UIPopupManager::ShowWait(float time, std::function<void()> callback) {
    StartRoutine(Wait(time, std::move(callback)));
}

// CALLBACK is taken by value so that the coroutine owns it across the wait; a reference would
// dangle once ShowWait had returned. An empty callback is allowed.
engine::Routine UIPopupManager::Wait(float time, std::function<void()> callback) {
    co_await engine::Wait(time);
    if (callback) callback();
}
