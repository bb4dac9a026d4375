/*
 * Shows the result of a match and plays its payout. Open fills the labels and starts a delayed
 * routine; icons then fly to the header, the experience gauge fills, a grade-up and its new
 * fighters are announced one after another, and only then does the exit button appear. Each stage
 * starts the next from its callback, so a stage that can't run has to call its follower itself or
 * the player would be stuck. A rewarded video can add the gold and keys once more. ExitPlay gives
 * the pooled model back, closes the popup and informs the owner.
 */
#include "game/ui/UIPopupGameResult.h"

#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/core/SceneObjectPool.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/CharacterList.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/services/MegacoolVantor.h"
#include "game/ui/TweenCurvePosition.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIGoodsList.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
// The strings are the keys by which the fields are found, so they have to match the data that uses
// them even if a member is renamed.
const engine::Registration<UIPopupGameResult> registration("UIPopupGameResult", [](auto& f) {
    RegisterPopupFields<UIPopupGameResult>(f);
    f.Field("mykillRank", &UIPopupGameResult::mykillRank)
        .Field("mykillRankPostFix", &UIPopupGameResult::mykillRankPostFix)
        .Field("killCount", &UIPopupGameResult::killCount)
        .Field("keyAmount", &UIPopupGameResult::keyAmount)
        .Field("goldAmount", &UIPopupGameResult::goldAmount)
        .Field("expAmount", &UIPopupGameResult::expAmount)
        .Field("characterPos", &UIPopupGameResult::characterPos)
        .Field("ShareUI", &UIPopupGameResult::ShareUI)
        .Field("iconGold", &UIPopupGameResult::iconGold)
        .Field("iconExp", &UIPopupGameResult::iconExp)
        .Field("buttonGetDouble", &UIPopupGameResult::buttonGetDouble)
        .Field("buttonExit", &UIPopupGameResult::buttonExit)
        .Field("buttonSkip", &UIPopupGameResult::buttonSkip)
        .Field("buttonShare", &UIPopupGameResult::buttonShare)
        .Field("Ranking", &UIPopupGameResult::Ranking)
        .Field("ChestBox", &UIPopupGameResult::ChestBox);
});

// Null while there is no UIManager; each caller handles that by skipping its header step or going
// on to the next stage.
UIGlobal* Header() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetGlobalUI() : nullptr;
}

UIPopupManager* Popups() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPopup() : nullptr;
}

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

void LogEvent(const char* name) {
    if (FBInit* fb = FBInit::instance()) fb->LogEvent(name);
}
}  // namespace

// Only the first three places have an ending: rank 2 gives "nd", while 4 and also 21 give an empty
// text.
std::string UIPopupGameResult::RankPostFix(int rank) {
    switch (rank) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "";
    }
}

void UIPopupGameResult::Awake() {
    UIPopup::Awake();
    Wire(buttonGetDouble, &UIPopupGameResult::OnGetDouble);
    Wire(buttonExit, &UIPopupGameResult::ExitPlay);
    Wire(buttonSkip, &UIPopupGameResult::OnSkipAds);
    Wire(buttonShare, &UIPopupGameResult::OnShare);
}

// The fields hold nodes, so the Button is fetched from the node here. An unbound node is skipped.
void UIPopupGameResult::Wire(const engine::Ref<engine::Node>& node, void (UIPopupGameResult::*handler)()) {
    if (!node) return;
    engine::Ref<engine::ui::Button> button(node->GetComponent<engine::ui::Button>());
    WireTo<UIPopupGameResult>(button, handler);
}

// Starts a fresh presentation of one match. The info is copied because the payout and the video
// callbacks read it long after this call.
void UIPopupGameResult::Open(const GameResultInfo& info) {
    resultInfo = info;
    SetText(mykillRank, std::to_string(info.rank));
    SetText(mykillRankPostFix, RankPostFix(info.rank));
    SetText(killCount, std::to_string(info.killCount));
    SetText(keyAmount, std::to_string(info.keyAmount));
    SetText(goldAmount, std::to_string(info.gold));
    SetText(expAmount, std::to_string(info.exp));
    if (UIGlobal* header = Header()) {
        header->ShowGoldGem(true);
        header->ShowLvExp(true);
    }
    ShowCharacter(info.myCharacterNo);

    MegacoolVantor* recorder = MegacoolVantor::instance();
    // Sharing needs a recorder, one that is ready, and a match that was recorded; if one is
    // missing the share part is hidden.
    recordingFlag = recorder && recorder->IsReady() && info.recording;
    if (!recordingFlag) SetActive(ShareUI, false);

    // All progress flags start over, so a popup opened again can offer the double reward and
    // announce a grade-up for the new match.
    showAdsFlag = false;
    rewardDoubleEnable = false;
    doubled = false;
    gradeUpShown = false;
    SetActive(buttonGetDouble, true);
    // Stays hidden until ShowRewardBox, so the payout isn't cut short by this button.
    SetActive(buttonExit, false);
    SetActive(ChestBox, false);
    SetActive(Ranking, false);
    // A payout still waiting from an earlier Open would otherwise run as well and move the header
    // twice.
    if (payOutCo) StopRoutine(payOutCo);
    payOutCo = StartRoutine(PayOutAfter(kPayOutDelay));
}

engine::Routine UIPopupGameResult::PayOutAfter(float seconds) {
    co_await engine::Wait(seconds);
    AccuireItem();
    // Doubling is allowed only after the normal payout has begun; earlier taps on the button are
    // ignored.
    rewardDoubleEnable = true;
}

// Plays the payout in the header; the profile isn't credited here. Gold and experience fly at the
// same time, and only the experience path leads on to the grade-up and the exit button.
void UIPopupGameResult::AccuireItem() {
    UIGlobal* header = Header();
    if (resultInfo.gold > 0) {
        UIGoldGem* gold = header ? header->GetGoldGem() : nullptr;
        engine::Ref<UIGoldGem> counter(gold);
        int amount = resultInfo.gold;
        // The counter rises when the icon lands. It is held by a Ref because the header may be
        // gone by then.
        StartAttach(gold ? gold->GetIconGold() : nullptr, iconGold.get(), [counter, amount] {
            if (counter) counter->RefreshGold(amount);
        });
    }
    if (resultInfo.exp > 0) {
        SetExp(resultInfo.exp, resultInfo.prevGrade, resultInfo.prevExp);
    } else {
        // Nothing to fill: the player may leave at once. Without this a run that earned no
        // experience would never show the exit button.
        ShowRewardBox();
    }
}

// Chains the flight, the gauge and CheckGradeUp. If the gauge is missing or has been destroyed,
// the check runs directly, so the exit button still comes.
void UIPopupGameResult::SetExp(int exp, int prevGrade, int prevExp) {
    UIGlobal* header = Header();
    UIUserLv* lv = header ? header->GetLvExp() : nullptr;
    engine::Ref<UIPopupGameResult> self(this);
    engine::Ref<UIUserLv> widget(lv);
    StartAttach(lv ? lv->GetGradeIcon() : nullptr, iconExp.get(), [self, widget, exp, prevGrade, prevExp] {
        auto check = [self] {
            if (self) self->CheckGradeUp();
        };
        if (widget)
            widget->ShowGetExp(prevGrade, prevExp, exp, check);
        else
            check();
    });
}

// Calls finish when the flight stops, or at once if target, item or parent is missing. Callers
// depend on this, as their next stage hangs on that call.
void UIPopupGameResult::StartAttach(engine::Node* target, engine::Node* item, std::function<void()> finish) {
    engine::Node* parent = node().parent();
    if (!target || !item || !parent) {
        if (finish) finish();
        return;
    }
    // A copy of the icon flies from where it sits to the header.
    engine::Node* copy = engine::Node::Create(item->name() + "_Fly", parent);
    auto* rt = copy->AddComponent<engine::ui::RectTransform>();
    if (auto* source = item->GetComponent<engine::ui::RectTransform>()) rt->SetSizeDelta(source->size());
    if (auto* image = item->GetComponent<engine::ui::Image>()) {
        auto* flying = copy->AddComponent<engine::ui::Image>();
        flying->sprite = image->sprite;
        flying->color = image->color;
        flying->preserveAspect = image->preserveAspect;
        // The flying copy must not catch taps meant for the buttons beneath it.
        flying->raycastTarget = false;
    }
    copy->SetLayer(item->layer());
    copy->SetPosition(item->position());
    copy->SetLocalScale(item->localScale());
    auto* tween = copy->AddComponent<TweenCurvePosition>();
    // World positions are used, because the icon and its target in the header may sit under
    // different parents.
    tween->isLocal = false;
    tween->From = item->position();
    tween->To = target->position();
    tween->curveSpeed = kFlightSpeed;
    engine::Ref<engine::Node> flyer(copy);
    // The copy is destroyed before finish runs, and the Ref guards against it having been
    // destroyed already.
    tween->SetStopCallback([flyer, finish] {
        if (flyer) engine::Destroy(flyer.get());
        if (finish) finish();
    });
    // Started last, when the path, speed and callback are all set.
    tween->Play(true);
}

// Compares the grade before the match with the profile's present one, so the profile must already
// contain the match's experience. Without a change, or once announced, it goes straight to the
// exit button.
void UIPopupGameResult::CheckGradeUp() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile || resultInfo.prevGrade == profile->GetGrade() || gradeUpShown) {
        ShowRewardBox();
        return;
    }
    // Announced once: the doubled reward replays the gauge, not the grade-up.
    gradeUpShown = true;
    std::vector<int> list = profile->GetLvUpUnlockCharacter();
    // Fighters are granted before any popup opens, so they aren't lost if the player leaves during
    // the announcements.
    for (int no : list) profile->AddNewCharacter(no);
    UIPopupManager* popups = Popups();
    if (!popups) {
        ShowRewardBox();
        return;
    }
    engine::Ref<UIPopupGameResult> self(this);
    popups->OpenPopup_LevelUp(profile->GetGrade(), !list.empty(), [self, list] {
        if (self) self->ShowUnlockedCharacters(list);
    });
}

// Shows one fighter per call and hands the rest to the popup's callback. A list of 7 and 9 shows
// 7, then 9, then the empty list restores the model and brings the exit button.
void UIPopupGameResult::ShowUnlockedCharacters(std::vector<int> list) {
    UIPopupManager* popups = Popups();
    if (list.empty() || !popups) {
        SetActive(characterPos, true);
        ShowRewardBox();
        return;
    }
    int no = list.front();
    list.erase(list.begin());
    // The new fighter's own model is on show: the result's one steps aside meanwhile.
    SetActive(characterPos, false);
    engine::Ref<UIPopupGameResult> self(this);
    popups->OpenPopup_GetCharacter(no, [self, list](int) {
        if (!self) return;
        SetActive(self->characterPos, true);
        self->ShowUnlockedCharacters(list);
    });
}

void UIPopupGameResult::ShowRewardBox() {
    SetActive(buttonExit, true);
}

// Offers the reward a second time for a video. A tap counts only after the payout has begun and
// while no other video is pending.
void UIPopupGameResult::OnGetDouble() {
    PlayClick();
    if (!rewardDoubleEnable || showAdsFlag) return;
    showAdsFlag = true;
    LogEvent("Ads_GameEndRewardStart");
    UIPopupManager* popups = Popups();
    if (popups) popups->ShowLoadingUI(true);
    engine::Ref<UIPopupGameResult> self(this);
    auto result = [self](int r) {
        if (UIPopupManager* p = Popups()) p->ShowLoadingUI(false);
        UIPopupGameResult* popup = self.get();
        if (!popup) return;
        // Cleared for each outcome, so a failed or cancelled video doesn't block the next try.
        popup->showAdsFlag = false;
        if (r != 1) return;  // the offer stays and may be tried again
        popup->doubled = true;
        // A successful video uses up the offer; this keeps the reward from being added a third
        // time.
        popup->rewardDoubleEnable = false;
        SetActive(popup->buttonGetDouble, false);
        const GameResultInfo& info = popup->resultInfo;
        UserDataManager* profile = UserDataManager::instance();
        if (profile) {
            // Adds the plain amount, not twice the amount. For 120 gold the header rises by 120 in
            // the payout and by another 120 here.
            profile->AddGold(info.gold);
            profile->AddKey(info.keyAmount);
        }
        UIGlobal* header = Header();
        if (header && header->GetGoldGem()) header->GetGoldGem()->RefreshGold(info.gold);
        if (info.exp > 0 && profile && header && header->GetLvExp()) {
            // The gauge plays the match's experience once more from where the profile stands;
            // no experience is stored again.
            header->GetLvExp()->ShowGetExp(profile->GetGrade(), profile->GetExp(), info.exp, [self] {
                if (self) self->CheckGradeUp();
            });
        }
        LogEvent("Ads_GameEndRewardFinish");
    };
    if (AdManager* ads = AdManager::instance())
        ads->ShowRewardVideo(AdsType::gameReward, result);
    else
        result(0);
}

void UIPopupGameResult::OnShare() {
    PlayClick();
    if (MegacoolVantor* recorder = MegacoolVantor::instance()) recorder->Share();
}

void UIPopupGameResult::OnSkipAds() {
    PlayClick();
    ExitPlay();
}

// Stops a payout that hasn't started, so it can't play on a closed popup. The borrowed nodes go
// back before closing, and onExitPlay comes last, when this popup has finished its own work.
void UIPopupGameResult::ExitPlay() {
    if (payOutCo) StopRoutine(payOutCo);
    ReturnCharacter();
    if (createGoods) {
        if (UIGoodsList* goods = UIGoodsList::instance()) goods->ReturnGoodsItem(createGoods.get());
        createGoods.Reset();
    }
    OnClosePopup();
    if (onExitPlay) onExitPlay();
}

// Puts the fighter's pooled model on the stand. The former model goes back first, so an unknown
// number logs an error and leaves the stand empty.
void UIPopupGameResult::ShowCharacter(int characterNo) {
    ReturnCharacter();
    CharacterList* models = CharacterList::instance();
    SceneObjectPool* pool = SceneObjectPool::GetOrCreate();
    const auto* list = models ? &models->GetList() : nullptr;
    // Fighter numbers start at 1 and the list at 0: fighter 3 uses entry 2, and number 0 becomes
    // -1 and is rejected below.
    int index = characterNo - 1;
    if (!list || !pool || !characterPos || index < 0 || index >= static_cast<int>(list->size())) {
        engine::Log::Error("UIPopupGameResult: no model for fighter " + std::to_string(characterNo));
        return;
    }
    engine::Node* model = pool->GetItem((*list)[static_cast<size_t>(index)]);
    if (!model) return;
    model->SetParent(characterPos.get(), false);
    // Position, rotation and scale are all set, because a pooled model may still carry those of
    // its last use.
    model->SetLocalPosition({0, 0, 0});
    model->SetLocalEulerAngles({0, -180, 0});
    model->SetLocalScale({kShowcaseScale, kShowcaseScale, kShowcaseScale});
    model->SetActive(true);
    if (auto* anim = model->GetComponent<CharacterAnimation>()) anim->Play(0, 1);
    int ui = engine::Layers::NameToLayer("UI");
    // The layer is changed only on nodes that draw something, and not at all if no layer named
    // "UI" is found.
    if (ui >= 0)
        for (auto* r : model->GetComponentsInChildren<engine::RenderComponent>(true)) r->node().SetLayer(ui);
    createCharacter = model;
}

// Safe to repeat: with no model it does nothing. It asks for an existing pool and doesn't create
// one, and it forgets the model even if there is no pool to take it.
void UIPopupGameResult::ReturnCharacter() {
    if (createCharacter)
        if (SceneObjectPool* pool = SceneObjectPool::instance()) pool->ReturnItem(createCharacter.get());
    createCharacter.Reset();
}
