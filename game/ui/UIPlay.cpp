/*
 * Drives the match HUD: it lends pooled bars, labels and kill lines, shows banners for a set time,
 * projects world points onto the UI plane and runs the pause panel. MakePools fills the pools once
 * in Awake; ResetPlayUI later takes everything back for the next match, and InitPlay sets the
 * panels for its start. Timed widgets are hidden by routines that may still be waiting when a
 * reset comes, so the kill feed carries a serial number and damage labels are checked before they
 * return to a pool. Pausing stops scaled time and sound until OnGameContinue restores both.
 */
#include "game/ui/UIPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/input/PlayCameraController.h"
#include "game/input/PlayController.h"
#include "game/ui/TweenCurveScale.h"
#include "game/ui/UIConfig.h"
#include "game/ui/UIHPInfo.h"
#include "game/ui/UIIndicator.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlayerRecord.h"
#include "game/ui/UIPlayerkillInfo.h"
#include "game/ui/UISelectSkillInfo.h"

namespace {
// Holds the templates, parents and widgets; the pools, the lent lists and the match state are
// built at run time and are not registered.
const engine::Registration<UIPlay> registration("UIPlay", [](auto& f) {
    f.Field("buttonConinue", &UIPlay::buttonConinue)
        .Field("HP_UI", &UIPlay::HP_UI)
        .Field("HP_Base", &UIPlay::HP_Base)
        .Field("HP_UIText", &UIPlay::HP_UIText)
        .Field("HP_BaseText", &UIPlay::HP_BaseText)
        .Field("Gem_Indicator", &UIPlay::Gem_Indicator)
        .Field("Gem_IndicatorText", &UIPlay::Gem_IndicatorText)
        .Field("Indicator_Base", &UIPlay::Indicator_Base)
        .Field("Indicator_BaseText", &UIPlay::Indicator_BaseText)
        .Field("readyText", &UIPlay::readyText)
        .Field("readyStart", &UIPlay::readyStart)
        .Field("gameTime", &UIPlay::gameTime)
        .Field("gameTimeNormalColor", &UIPlay::gameTimeNormalColor)
        .Field("gameTimeWarningColor", &UIPlay::gameTimeWarningColor)
        .Field("gameTimeText", &UIPlay::gameTimeText)
        .Field("joystickGuide", &UIPlay::joystickGuide)
        .Field("AimGuide", &UIPlay::AimGuide)
        .Field("AimGuideImg", &UIPlay::AimGuideImg)
        .Field("hpAlert", &UIPlay::hpAlert)
        .Field("kill_Info", &UIPlay::kill_Info)
        .Field("killInfo_Base", &UIPlay::killInfo_Base)
        .Field("PlayerRecord_Base", &UIPlay::PlayerRecord_Base)
        .Field("killedMessage", &UIPlay::killedMessage)
        .Field("killUserImg", &UIPlay::killUserImg)
        .Field("killUserLv", &UIPlay::killUserLv)
        .Field("killMessage", &UIPlay::killMessage)
        .Field("HitMessage", &UIPlay::HitMessage)
        .Field("LvupMessage", &UIPlay::LvupMessage)
        .Field("KillCount", &UIPlay::KillCount)
        .Field("KillCountText", &UIPlay::KillCountText)
        .Field("DamageUIBlue", &UIPlay::DamageUIBlue)
        .Field("DamageUIRed", &UIPlay::DamageUIRed)
        .Field("Damage_Base", &UIPlay::Damage_Base)
        .Field("HPGuide", &UIPlay::HPGuide)
        .Field("playLevel", &UIPlay::playLevel)
        .Field("playExpGauge", &UIPlay::playExpGauge)
        .Field("selectSkills", &UIPlay::selectSkills)
        .Field("selectSkillItem", &UIPlay::selectSkillItem)
        .Field("selectSkillResult", &UIPlay::selectSkillResult)
        .Field("selectSkillIcon", &UIPlay::selectSkillIcon)
        .Field("selectSkillInfo", &UIPlay::selectSkillInfo)
        .Field("AliveInfo", &UIPlay::AliveInfo)
        .Field("AliveCount", &UIPlay::AliveCount)
        .Field("Pop_GamePause", &UIPlay::Pop_GamePause)
        .Field("Button_GamePause", &UIPlay::Button_GamePause)
        .Field("buttonPauseContinue", &UIPlay::buttonPauseContinue)
        .Field("buttonPauseHome", &UIPlay::buttonPauseHome)
        .Field("TownUI", &UIPlay::TownUI)
        .Field("HealerInfo", &UIPlay::HealerInfo)
        .Field("AbilityInfo", &UIPlay::AbilityInfo);
});

// An unset reference is ignored, so a scene may leave out parts of the HUD without its callers
// testing for them.
void Show(const engine::Ref<engine::Node>& node, bool enable) {
    if (node) node->SetActive(enable);
}

template <class T>
void Show(const engine::Ref<T>& widget, bool enable) {
    if (widget) widget->node().SetActive(enable);
}

// Reads the node's own switch, not whether its parents are active.
bool Visible(const engine::Ref<engine::Node>& node) {
    return node && node->activeSelf();
}

// The component of type T on a fresh copy of TEMPL under PARENT, the copy hidden.
template <class T>
T* MakeHidden(const engine::TemplateRef& templ, const engine::Ref<engine::Node>& parent) {
    // Each failure gives null, and callers add only non-null results, so a pool may be short but
    // holds no empty entries from here.
    if (!templ) return nullptr;
    engine::Node* n = engine::Instantiate(templ.name, parent.get());
    if (!n) return nullptr;
    n->SetActive(false);
    T* c = n->GetComponent<T>();
    if (!c) engine::Log::Error("HUD template " + templ.name + " lacks the widget the HUD pools it for");
    return c;
}

// Puts NODE at the UI world point ON, on its parent's plane.
void PlaceOnHUD(engine::Node& node, const engine::Vec3& on) {
    // The world position is set first so that the engine works out the local one; then only the
    // local depth is flattened, which keeps x and y where they were asked for.
    node.SetPosition(on);
    engine::Vec3 local = node.localPosition();
    local.z = 0;
    node.SetLocalPosition(local);
}

// Falls back to real time since start-up when there is no TimeManager. DamageNumber uses only
// differences, so the starting point of the clock does not matter.
float GameClock() {
    TimeManager* clock = TimeManager::instance();
    return clock ? clock->GetGameTime() : static_cast<float>(engine::Time::realtimeSinceStartup());
}
}  // namespace

// The pools are made before any button is wired. The two continue buttons, the one in the pause
// panel and the separate one, share a handler.
void UIPlay::Awake() {
    MakePools();
    Wire(Button_GamePause, &UIPlay::OnGamePause);
    Wire(buttonPauseContinue, &UIPlay::OnGameContinue);
    Wire(buttonPauseHome, &UIPlay::OnHome);
    Wire(buttonConinue, &UIPlay::OnGameContinue);
}

void UIPlay::OnDestroy() {
    // A HUD torn down while paused must not leave the world frozen.
    if (gamePaused) OnGameContinue();
}

// The button keeps a Ref and a member pointer, so a click after the HUD is gone calls nothing.
void UIPlay::Wire(const engine::Ref<engine::ui::Button>& button, void (UIPlay::*handler)()) {
    if (!button) return;
    engine::Ref<UIPlay> self(this);
    button->AddListener([self, handler] {
        if (UIPlay* hud = self.get()) (hud->*handler)();
    });
}

void UIPlay::MakePools() {
    // The flag makes a second call harmless; without it the pools would double.
    if (poolsMade) return;
    poolsMade = true;
    // Each pool needs both its template and its parent; if either is unset the pool stays empty
    // and Alloc returns null for it.
    if (HP_UI && HP_Base)
        for (int i = 0; i < kHPPoolSize; ++i)
            if (UIHPInfo* bar = MakeHidden<UIHPInfo>(HP_UI, HP_Base)) HPUIList.emplace_back(bar);
    if (HP_UIText && HP_BaseText)
        for (int i = 0; i < kHPPoolSize; ++i)
            if (UIHPInfo* label = MakeHidden<UIHPInfo>(HP_UIText, HP_BaseText))
                HPUITextList.emplace_back(label);
    if (Gem_Indicator && Indicator_Base)
        for (int i = 0; i < kIndicatorPoolSize; ++i)
            if (UIIndicator* icon = MakeHidden<UIIndicator>(Gem_Indicator, Indicator_Base))
                IndicatorList.emplace_back(icon);
    if (Gem_IndicatorText && Indicator_BaseText)
        for (int i = 0; i < kIndicatorPoolSize; ++i)
            if (UIIndicator* number = MakeHidden<UIIndicator>(Gem_IndicatorText, Indicator_BaseText))
                IndicatorTextList.emplace_back(number);
    if (kill_Info && killInfo_Base)
        for (int i = 0; i < kKillFeedSize; ++i)
            if (UIPlayerkillInfo* line = MakeHidden<UIPlayerkillInfo>(kill_Info, killInfo_Base)) {
                // Each slot keeps its own row, newest slots further down.
                if (auto* rt = line->node().GetComponent<engine::ui::RectTransform>())
                    rt->SetAnchoredPosition({0, -kKillFeedLineHeight * static_cast<float>(i)});
                // The row position belongs to the slot for good, so a later line reuses the height
                // of whichever slot is free.
                UIKillList.emplace_back(line);
            }
    if (PlayerRecord_Base)
        for (int i = 0; i < PlayerRecord_Base->childCount(); ++i) {
            // Records are not copied from a template but collected from the children already in
            // the scene. The two lists are filled together, so an index means the same record in
            // both.
            engine::Node* child = PlayerRecord_Base->child(i);
            if (UIPlayerRecord* record = child->GetComponent<UIPlayerRecord>()) {
                UIPlayerRecordList.emplace_back(record);
                UIPlayerRecordListPosList.push_back(child->localPosition());
            }
        }
    // The template's own label and its copies.
    for (int i = 0; i <= kDamagePoolCopies; ++i) {
        // The bound is inclusive, so each colour gets kDamagePoolCopies + 1 labels.
        MakeDamageLabel(DamageUIBlue, DamageUIBlueList);
        MakeDamageLabel(DamageUIRed, DamageUIRedList);
    }
}

engine::ui::Text* UIPlay::MakeDamageLabel(const engine::TemplateRef& templ,
                                          std::vector<engine::Ref<engine::ui::Text>>& pool) {
    // ClearTimedWidgets makes the same choice of parent to find labels in use; change both
    // together or a reset will miss them.
    const engine::Ref<engine::Node>& parent = Damage_Base ? Damage_Base : HP_BaseText;
    if (!parent) return nullptr;
    engine::ui::Text* label = MakeHidden<engine::ui::Text>(templ, parent);
    // The new label goes into the pool as well as being returned, which SetDamageUI relies on when
    // it takes the front entry afterwards.
    if (label) pool.emplace_back(label);
    return label;
}

// --- set-up

void UIPlay::InitUI() {
    // Starts from a blank HUD; the widgets hidden here are shown again by the calls that need
    // them.
    Show(readyText, false);
    Show(readyStart, false);
    Show(buttonConinue, false);
    Show(hpAlert, false);
    Show(joystickGuide, false);
    Show(AimGuide, false);
    Show(gameTimeText, false);
    killCount = 0;
    if (KillCountText) KillCountText->SetText("0");
}

void UIPlay::InitPlay() {
    // A match left paused must be resumed first: OnGameContinue restores time and sound, and the
    // lines below then set the buttons and panels.
    if (gamePaused) OnGameContinue();
    if (PlayController* controls = PlayController::instance()) {
        controls->SetEnable(true);
        engine::Ref<UIPlay> self(this);
        // The controller keeps this handler, so it captures a Ref and tests it before use.
        controls->SetJoystickGuideHandler([self](bool enable) {
            if (self) self->SetJoystickGuideEnable(enable);
        });
    }
    Show(killedMessage, false);
    Show(killMessage, false);
    Show(HitMessage, false);
    Show(LvupMessage, false);
    Show(selectSkills, false);
    Show(selectSkillResult, false);
    Show(AliveInfo, false);
    Show(Button_GamePause, true);
    Show(Pop_GamePause, false);
    Show(TownUI, false);
    showSelectSkill = false;
    townUI = false;
    // From here on OnApplicationPause may open the pause panel.
    gamePauseEnable = true;
}

void UIPlay::ProcessMessage(const UIMessage& message) {
    // Of the bus messages only a chosen skill concerns the HUD; param1 carries its SkillType.
    if (message.messageID != UIMessageDefine::SelectSkill) return;
    Show(selectSkills, false);
    showSelectSkill = false;
    // The callback comes last, so a handler that opens another choice at once is not undone by the
    // hiding above.
    if (onSelectSkill) onSelectSkill(static_cast<SkillType>(message.param1));
}

// --- match lifecycle

void UIPlay::ResetPlayUI() {
    // Walks the bars and then the text labels, pairing each lent list with the free list it came
    // from. Entries whose object is gone are dropped instead of going back.
    for (auto* lists : {&HPUIAllocList, &HPUITextAllocList}) {
        auto& free = lists == &HPUIAllocList ? HPUIList : HPUITextList;
        for (auto& info : *lists)
            if (info) {
                info->node().SetActive(false);
                free.push_back(info);
            }
        lists->clear();
    }
    // The free lists now hold the returned entries too, and all are hidden once more, whatever
    // state they were left in.
    for (auto& info : HPUIList)
        if (info) info->node().SetActive(false);
    for (auto& info : HPUITextList)
        if (info) info->node().SetActive(false);
    for (auto& record : UIPlayerRecordList) Show(record, false);
    // Also moves on the serial that tells waiting kill-feed routines that their line is no longer
    // theirs.
    ClearTimedWidgets();
    readyStep = 0;
    killFeed.clear();
    killBanners.clear();
    resultReady = false;
}

void UIPlay::SetReady(int step) {
    // Steps outside 1 to 3 are ignored. Step 1 shows the ready text, step 2 the start text, and
    // step 3 hides both.
    if (step < 1 || step > 3) return;
    readyStep = step;
    Show(readyText, step == 1);
    Show(readyStart, step == 2);
}

void UIPlay::SetGameTime(float remainTime) {
    if (!gameTimeText) return;
    // The fraction is cut off and negatives become 0, so 75.9 shows "01:15" and -0.5 shows "0".
    const int remain = std::max(0, static_cast<int>(remainTime));
    const int minutes = remain / 60;
    char text[16];
    if (remain > 10 || minutes > 0) {
        std::snprintf(text, sizeof text, "%02d:%02d", minutes, remain % 60);
    } else {
        // The last ten seconds drop the minutes and replay the pulse at each call, so the caller's
        // pace sets the rhythm.
        std::snprintf(text, sizeof text, "%d", remain);
        if (auto* pulse = gameTimeText->node().GetComponent<TweenCurveScale>()) pulse->Play(true);
    }
    gameTimeText->SetText(text);
    gameTimeText->color = remain <= 10 ? gameTimeWarningColor : gameTimeNormalColor;
}

void UIPlay::SetAliveCount(int count) {
    aliveCount = count;
    // Shows the counter again after ShowTownUI or ReadyGameResult has hidden it.
    Show(AliveInfo, true);
    if (AliveCount) AliveCount->SetText(std::to_string(count));
}

void UIPlay::SetKillInfo(const std::string& killer, const std::string& victim) {
    // The kill is recorded before the display is considered, so killFeed also keeps those that
    // find no free slot or an inactive HUD.
    killFeed.emplace_back(killer, victim);
    if (currentUISkillIndex >= kKillFeedSize || !node().activeInHierarchy()) return;
    for (auto& line : UIKillList) {
        // A visible slot is in use, so the first hidden one is taken; lines already shown do not
        // move.
        if (!line || line->node().activeSelf()) continue;
        line->SetInfo(killer, victim);
        line->node().SetActive(true);
        ++currentUISkillIndex;
        StartRoutine(KillFeedLine(line));
        return;
    }
}

engine::Routine UIPlay::KillFeedLine(engine::Ref<UIPlayerkillInfo> line) {
    // Remembers which reset period the line belongs to. If it starts at serial 4 and
    // ClearTimedWidgets makes it 5, the routine wakes, sees the difference and leaves the slot and
    // the count alone.
    const uint32_t clearedAt = feedClearSerial;
    co_await engine::Wait(kKillFeedTime);
    // A reset in between has emptied the feed already; the slot may hold a newer line.
    if (clearedAt != feedClearSerial) co_return;
    if (line) line->node().SetActive(false);
    // Frees one place in the count that SetKillInfo compares with kKillFeedSize.
    currentUISkillIndex = std::max(0, currentUISkillIndex - 1);
}

void UIPlay::SetKillUserInfo(const std::string& killer, const std::string& victim) {
    // Like the feed, the banner is recorded even when it cannot be shown.
    killBanners.emplace_back(killer, victim);
    if (!killMessage || !node().activeInHierarchy()) return;
    killMessage->SetText(victim + " has slain by " + killer);
    ShowFor(engine::Ref<engine::Node>(&killMessage->node()), kKillBannerTime);
}

void UIPlay::SetKilledUserInfo(const std::string& nickName, int characterNo, int lv) {
    if (!killedMessage || !node().activeInHierarchy()) return;
    if (auto* text = killedMessage->GetComponentInChildren<engine::ui::Text>(true))
        text->SetText("You were killed by " + nickName);
    if (killUserLv) killUserLv->SetText(std::to_string(lv));
    // The sprite name is built from the number: character 3 uses "portrait_3".
    if (killUserImg) killUserImg->sprite = "portrait_" + std::to_string(characterNo);
    ShowFor(killedMessage, kKilledBannerTime);
}

void UIPlay::ShowTownUI(bool enable) {
    // The flag follows the request even if the scene has no TownUI node.
    townUI = enable;
    Show(TownUI, enable);
    // Nobody fights in the town: the last step's count of fighters left would only mislead. The
    // next step's count-down shows it again.
    if (enable) Show(AliveInfo, false);
}

namespace {
// A town label stays on screen, this share of the screen's height from its edges: the houses
// stand at the far side of the plaza, and a label three units above one can fall off the top.
constexpr float kTownLabelMargin = 0.06f;

// On a screen 1000 high the margin is 60, so y is kept from 60 to 940, and x keeps the same 60
// from both sides. Depth is left alone because the later projection still needs it.
engine::Vec3 OnScreen(engine::Vec3 p) {
    const float w = static_cast<float>(engine::Screen::width()),
                h = static_cast<float>(engine::Screen::height());
    const float m = h * kTownLabelMargin;
    // A screen no larger than both margins would give std::clamp a lower bound that is not below
    // the upper one, so the point is passed through.
    if (w <= 2 * m || h <= 2 * m) return p;
    p.x = std::clamp(p.x, m, w - m);
    p.y = std::clamp(p.y, m, h - m);
    return p;
}
}  // namespace

void UIPlay::SetTownUIPosition(const engine::Vec3& healerPos, const engine::Vec3& abilityPos) {
    // The positions are stored as given, before clamping; only the labels are moved inside the
    // margin.
    townHealerUIPos = healerPos;
    townAbilityUIPos = abilityPos;
    if (HealerInfo) PlaceOnHUD(HealerInfo->node(), ScreenToHUD(OnScreen(healerPos)));
    if (AbilityInfo) PlaceOnHUD(AbilityInfo->node(), ScreenToHUD(OnScreen(abilityPos)));
}

void UIPlay::ReadyGameResult() {
    // Stays set until ResetPlayUI. Both skill panels and the counter go, so nothing of the match
    // covers the result.
    resultReady = true;
    Show(selectSkills, false);
    Show(selectSkillResult, false);
    Show(AliveInfo, false);
    showSelectSkill = false;
}

void UIPlay::SetIndicator(int index, int amount, const engine::Vec3& viewportPos) {
    // Rejected before the cast, which would turn a negative index into a huge one.
    if (index < 0) return;
    const auto i = static_cast<size_t>(index);
    UIManager* ui = UIManager::instance();
    engine::Camera* uiCamera = ui ? ui->GetCamera() : nullptr;
    engine::Vec3 on = viewportPos;
    // The input is a viewport point, unlike the world and screen points taken elsewhere in the
    // HUD, so it has its own conversion. Without a UI camera it is used as it is.
    if (uiCamera) on = uiCamera->ViewportToWorldPoint(viewportPos);
    for (auto* list : {&IndicatorList, &IndicatorTextList}) {
        // The icon and text pools may differ in length, so each is checked by itself, and an index
        // beyond one skips only that one.
        if (i >= list->size() || !(*list)[i]) continue;
        UIIndicator& indicator = *(*list)[i];
        indicator.node().SetActive(true);
        PlaceOnHUD(indicator.node(), on);
        indicator.SetGemAmount(amount);
    }
}

void UIPlay::HideIndicator() {
    for (auto& indicator : IndicatorList) Show(indicator, false);
    for (auto& indicator : IndicatorTextList) Show(indicator, false);
}

// --- bars and labels

UIHPInfo* UIPlay::Alloc(std::vector<engine::Ref<UIHPInfo>>& free, std::vector<engine::Ref<UIHPInfo>>& lent) {
    // Takes the entry that has been free longest and moves it to the lent list. Entries whose
    // object is gone are thrown away on the way. The result is still hidden, and null means that
    // the pool is used up.
    while (!free.empty()) {
        engine::Ref<UIHPInfo> info = free.front();
        free.erase(free.begin());
        if (!info) continue;
        lent.push_back(info);
        return info.get();
    }
    return nullptr;
}

void UIPlay::Release(UIHPInfo* info, std::vector<engine::Ref<UIHPInfo>>& free,
                     std::vector<engine::Ref<UIHPInfo>>& lent) {
    if (!info) return;
    info->node().SetActive(false);
    // Only an entry found in the lent list goes back, so releasing the same bar twice cannot put
    // it in the pool twice.
    auto it = std::find_if(lent.begin(), lent.end(), [info](const auto& r) { return r.get() == info; });
    if (it == lent.end()) return;
    lent.erase(it);
    free.emplace_back(info);
}

// --- guides

void UIPlay::SetJoystickGuideEnable(bool enable) {
    Show(joystickGuide, enable);
}

void UIPlay::SetJoystickGuide(const engine::Vec3& pos) {
    if (!joystickGuide) return;
    PlayController* controls = PlayController::instance();
    // Without a controller the knob counts as centred.
    const engine::Vec3 knob = controls ? controls->GetMoveKnobPoint() : engine::Vec3(0);
    // Small movements of the stick hide the guide, so it does not jitter around the fighter.
    if (glm::length(knob) < kJoystickGuideMin) {
        joystickGuide->node().SetActive(false);
        return;
    }
    joystickGuide->node().SetActive(true);
    // The knob's offset is added after the projection, in UI space, so the guide's distance does
    // not depend on how far the play camera is.
    PlaceOnHUD(joystickGuide->node(), WorldToHUD(pos) + engine::Vec3(knob.x, knob.y, 0));
}

void UIPlay::SetAimGuideUI(const std::string& img, float scale) {
    // The scale is applied even when there is no picture to change below.
    if (AimGuide) AimGuide->node().SetLocalScale(engine::Vec3(scale, scale, scale));
    if (!AimGuideImg) return;
    // The table names a resource path; the atlas knows its last part. Unknown pictures keep the
    // guide the template draws.
    const std::string name =
        img.substr(img.find_last_of('/') == std::string::npos ? 0 : img.find_last_of('/') + 1);
    const std::vector<std::string> names = engine::ui::SpriteAtlas::Names();
    // For example "ui/aim/circle" is looked up as "circle"; a name without a slash is used whole.
    if (std::find(names.begin(), names.end(), name) != names.end()) AimGuideImg->sprite = name;
}

void UIPlay::SetAimGuideColor(bool enable) {
    if (!AimGuideImg) return;
    // Called every frame while aiming: the defaults are only built when the scene has no UIConfig.
    if (const UIConfig* config = UIConfig::instance()) {
        AimGuideImg->color = enable ? config->aimEnableColor : config->aimDisableColor;
        return;
    }
    // Built for this call alone, so both colours come from UIConfig's own member defaults.
    const UIConfig defaults;
    AimGuideImg->color = enable ? defaults.aimEnableColor : defaults.aimDisableColor;
}

void UIPlay::SetAimGuideEnable(bool enable) {
    Show(AimGuide, enable);
}

void UIPlay::SetAimGuidePos(const engine::Vec3& pos, float degree) {
    // A position given while the guide is hidden is dropped, so SetAimGuideEnable(true) has to
    // come before the first one.
    if (!AimGuide || !AimGuide->node().activeSelf()) return;
    PlaceOnHUD(AimGuide->node(), WorldToHUD(pos));
    AimGuide->node().SetLocalEulerAngles(engine::Vec3(0, 0, degree));
}

// --- banners and numbers

bool UIPlay::ShowFor(const engine::Ref<engine::Node>& widget, float seconds) {
    // An inactive HUD could show the widget without a running timer to hide it again, so nothing
    // is shown and the caller gets false.
    if (!widget || !node().activeInHierarchy()) return false;
    widget->SetActive(true);
    StartRoutine(HideAfter(widget, seconds));
    return true;
}

// The wait is on scaled time, so a banner stays up while the game is paused. The widget is held by
// Ref in case it goes away meanwhile.
engine::Routine UIPlay::HideAfter(engine::Ref<engine::Node> widget, float seconds) {
    co_await engine::Wait(seconds);
    if (widget) widget->SetActive(false);
}

void UIPlay::SetHit() {
    ShowFor(HitMessage, kBannerTime);
}

void UIPlay::SetLvupMessage() {
    ShowFor(LvupMessage, kBannerTime);
}

void UIPlay::SetHPAlert() {
    if (!hpAlert || !node().activeInHierarchy()) return;
    // A new hurt restarts the flash.
    if (hpAlertCo) StopRoutine(hpAlertCo);
    hpAlert->SetActive(true);
    // The handle is kept so that the next hurt can stop this timer before it cuts the new flash
    // short.
    hpAlertCo = StartRoutine(HideAfter(hpAlert, kHPAlertTime));
}

void UIPlay::SetDamageUI(PlayerID team, int damage, const engine::Vec3& hitPos) {
    if (!node().activeInHierarchy()) return;
    // Any team other than blue is drawn in red.
    const bool red = team != PlayerID::blue;
    auto& pool = red ? DamageUIRedList : DamageUIBlueList;
    // When all labels are in use another is made, so the pool grows to the largest number shown
    // together. The number is dropped only if that fails.
    if (pool.empty() && !MakeDamageLabel(red ? DamageUIRed : DamageUIBlue, pool)) return;
    engine::Ref<engine::ui::Text> label = pool.front();
    // The label is out of the pool while it is shown, so no second hit can take it.
    pool.erase(pool.begin());
    if (!label) return;
    label->node().SetActive(true);
    PlaceOnHUD(label->node(), WorldToHUD(hitPos));
    label->SetText(std::to_string(damage));
    if (auto* pulse = label->node().GetComponent<TweenCurveScale>()) pulse->Play(true);
    // The team is reduced to red or blue so that the label returns to the pool it was taken from.
    StartRoutine(DamageNumber(label, red ? PlayerID::red : PlayerID::blue));
}

engine::Routine UIPlay::DamageNumber(engine::Ref<engine::ui::Text> label, PlayerID team) {
    // Game time, counted only while the match runs: a pause holds the number where it is.
    float shown = 0, last = GameClock();
    while (shown < kDamageShowTime) {
        co_await engine::WaitRealtime(1.0f / 60);
        const float now = GameClock();
        if (!gamePaused) shown += now - last;
        // Updated during a pause as well; otherwise the whole pause would be added in the first
        // tick after it. With 0.3 seconds shown and a pause of 5, the count goes on from 0.3.
        last = now;
    }
    if (label) ReturnDamageLabel(label.get(), team);
}

// --- counters and the skill choice

void UIPlay::SetKillCount(int count) {
    killCount = count;
    // The counter becomes visible with the first count that is set, not at the start of the match.
    Show(KillCount, true);
    if (KillCountText) KillCountText->SetText(std::to_string(count));
}

void UIPlay::SetPlayLv(int level) {
    playLv = level;
    if (playLevel) playLevel->SetText("Lv " + std::to_string(level));
}

void UIPlay::SetPlayExpGauge(float amount) {
    // The value is remembered even when there is no gauge, and is passed to the slider unscaled.
    playExp = amount;
    if (playExpGauge) playExpGauge->SetValue(amount);
}

void UIPlay::ShowSelectSkills(const std::vector<SkillType>& list) {
    selectSkillList = list;
    showSelectSkill = true;
    Show(selectSkills, true);
    // Stops at the shorter of the two lists: two skills fill only the first two items. The choice
    // ends in ProcessMessage when a SelectSkill message arrives.
    for (size_t i = 0; i < selectSkillItem.size() && i < list.size(); ++i)
        if (selectSkillItem[i]) selectSkillItem[i]->SetInfo(list[i], randomSkills);
}

void UIPlay::ShowSelectSkillInfo(int skillNo, const std::string& desc) {
    // The number and description are stored before the check, so they are up to date even if the
    // panel cannot be shown.
    selectSkillInfoNo = skillNo;
    selectSkillInfoDesc = desc;
    if (!selectSkillResult || !node().activeInHierarchy()) return;
    if (selectSkillInfo) selectSkillInfo->SetText(desc);
    if (selectSkillIcon)
        if (TableManager* tables = TableManager::instance())
            if (const TableSkillInfo* row = tables->GetSkillInfo(skillNo))
                selectSkillIcon->sprite = row->Icon;
    ShowFor(selectSkillResult, kSkillResultTime);
}

// --- pause

void UIPlay::OnGamePause() {
    // An open panel or an earlier pause makes a second call do nothing; otherwise the saved time
    // scale would be overwritten with 0.
    if (gamePaused || Visible(Pop_GamePause)) return;
    // A hidden pause button means that pausing is not on offer, and this holds for the back key
    // and the application pause as well.
    if (Button_GamePause && !Button_GamePause->node().activeSelf()) return;
    // Set before the callback, so a handler that calls back in here is turned away.
    gamePaused = true;
    if (onGamePause) onGamePause(true);
    // The match stands still while the panel is open: scaled time, the routines waiting on it
    // and the sounds all hold.
    timeScaleBeforePause = engine::Time::timeScale();
    // The earlier scale was saved just above: a match running at 0.5 goes on at 0.5, not at 1.
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPause(true);
    Show(Button_GamePause, false);
    Show(Pop_GamePause, true);
}

void UIPlay::OnGameContinue() {
    // This test lets InitPlay, OnHome and others call freely. Without it, a call outside a pause
    // would put back an outdated time scale.
    if (!gamePaused) return;
    gamePaused = false;
    if (onGamePause) onGamePause(false);
    engine::Time::SetTimeScale(timeScaleBeforePause);
    engine::AudioListener::SetPause(false);
    Show(Button_GamePause, true);
    Show(Pop_GamePause, false);
}

void UIPlay::OnHome() {
    // Resumes before leaving, or the lobby would inherit a stopped clock and paused sound.
    OnGameContinue();
    if (onHome) onHome();
}

// Reports the key as used even when OnGamePause declines, so UIManager does not go on to its quit
// dialog.
bool UIPlay::GoToBack() {
    if (gamePaused)
        OnGameContinue();
    else
        OnGamePause();
    return true;
}

void UIPlay::OnApplicationPause(bool paused) {
    // Only the move to the background is handled. On return the panel stays open until the player
    // continues.
    if (paused && gamePauseEnable && node().activeInHierarchy()) OnGamePause();
}

// --- projection

engine::Vec3 UIPlay::WorldToHUD(const engine::Vec3& world) const {
    PlayCameraController* play = PlayCameraController::instance();
    // Prefers the camera of the play controller, which follows the match, and takes the main
    // camera when there is none. The screen point is then turned into a point in the UI's world.
    engine::Camera* camera = play && play->GetCamera() ? play->GetCamera() : engine::Camera::main();
    return ScreenToHUD(camera ? camera->WorldToScreenPoint(world) : world);
}

engine::Vec3 UIPlay::ScreenToHUD(const engine::Vec3& screen) const {
    UIManager* ui = UIManager::instance();
    engine::Camera* uiCamera = ui ? ui->GetCamera() : nullptr;
    // Without a UI camera the screen point itself is returned.
    return uiCamera ? uiCamera->ScreenToWorldPoint(screen) : screen;
}

// --- timers cut short

void UIPlay::ReturnDamageLabel(engine::ui::Text* label, PlayerID team) {
    label->node().SetActive(false);
    auto& pool = team == PlayerID::blue ? DamageUIBlueList : DamageUIRedList;
    // DamageNumber and ClearTimedWidgets can both return the same label. A duplicate entry would
    // later lend one label to two numbers, so it is added only if absent.
    if (std::none_of(pool.begin(), pool.end(), [label](const auto& r) { return r.get() == label; }))
        pool.emplace_back(label);
}

void UIPlay::ClearTimedWidgets() {
    // Waiting KillFeedLine routines are not stopped; the new serial makes them end without
    // touching the feed.
    ++feedClearSerial;
    for (auto& line : UIKillList) Show(line, false);
    currentUISkillIndex = 0;
    // Labels in use are in no list, so they are looked up among the parent's children.
    if (Damage_Base || HP_BaseText) {
        engine::Node* base = Damage_Base ? Damage_Base.get() : HP_BaseText.get();
        for (int i = 0; i < base->childCount(); ++i) {
            engine::Node* child = base->child(i);
            auto* label = child->GetComponent<engine::ui::Text>();
            // A hidden label is already back in its pool, so only visible ones are returned.
            if (!label || !child->activeSelf()) continue;
            // The colour is told by the node's name, so the copies must keep the name of their
            // template.
            if (child->name() == DamageUIBlue.name) ReturnDamageLabel(label, PlayerID::blue);
            if (child->name() == DamageUIRed.name) ReturnDamageLabel(label, PlayerID::red);
        }
    }
    // The banners have no pool; hiding them is enough, and the next ShowFor makes them visible
    // again.
    Show(HitMessage, false);
    Show(LvupMessage, false);
    Show(killMessage, false);
    Show(killedMessage, false);
    Show(hpAlert, false);
    Show(selectSkillResult, false);
}
