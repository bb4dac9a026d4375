#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/TableTypes.h"
#include "game/matchinfo/PlayerID.h"
#include "game/ui/UIMessage.h"

class UIHPInfo;
class UIIndicator;
class UIPlayerRecord;
class UIPlayerkillInfo;
class UISelectSkillInfo;

// The screen of a match and of the town: bars and names over the fighters, damage numbers, the
// count-down, counters, kill feed, banners, aim and stick guides, the skill choice and the pause
// panel. Its widgets are pooled when it is created; only a dry damage-number pool makes new ones.
// Every operation works without its widgets too (a bare HUD in tests keeps what it was told).
class UIPlay : public engine::Component {
public:
    // --- set-up by the UI shell
    void InitUI();
    void InitPlay();
    void ProcessMessage(const UIMessage& message);

    // --- match lifecycle
    void ResetPlayUI();
    // Count-down labels: 1 ready, 2 start, 3 both hidden; anything else changes nothing.
    void SetReady(int step);
    // The match never shows its clock; SetGameTime writes it when it does.
    void ShowGameTime() { gameTimeShown = true; }
    void SetGameTime(float remainTime);
    void SetAliveCount(int count);
    void SetKillInfo(const std::string& killer, const std::string& victim);
    void SetKillUserInfo(const std::string& killer, const std::string& victim);
    void SetKilledUserInfo(const std::string& nickName, int characterNo, int lv);
    // Whether sending the app to the background opens the pause panel.
    void SetGamePauseFlag(bool enable) { gamePauseEnable = enable; }
    void ShowTownUI(bool enable);
    // Screen points (pixels) of the healer's and the trainer's labels.
    void SetTownUIPosition(const engine::Vec3& healerPos, const engine::Vec3& abilityPos);
    void ReadyGameResult();
    void SetIndicator(int index, int amount, const engine::Vec3& viewportPos);
    void HideIndicator();

    // --- fighters: bars and labels lent while they are alive
    UIHPInfo* AllocHP() { return Alloc(HPUIList, HPUIAllocList); }
    UIHPInfo* AllocHPText() { return Alloc(HPUITextList, HPUITextAllocList); }
    void ReleaseHP(UIHPInfo* info) { Release(info, HPUIList, HPUIAllocList); }
    void ReleaseHPText(UIHPInfo* info) { Release(info, HPUITextList, HPUITextAllocList); }

    void SetJoystickGuideEnable(bool enable);
    void SetJoystickGuide(const engine::Vec3& pos);
    void SetAimGuideUI(const std::string& img, float scale);
    void SetAimGuideColor(bool enable);
    void SetAimGuideEnable(bool enable);
    void SetAimGuidePos(const engine::Vec3& pos, float degree);
    void SetHit();
    void SetHPAlert();
    void SetLvupMessage();
    // RED when the player's fighter was hurt, BLUE when the player hurt someone.
    void SetDamageUI(PlayerID team, int damage, const engine::Vec3& hitPos);
    void SetKillCount(int count);
    void SetPlayLv(int level);
    void SetPlayExpGauge(float amount);
    bool IsShowSelectSkill() const { return showSelectSkill; }
    void ShowSelectSkills(const std::vector<SkillType>& list);
    void ShowSelectSkillInfo(int skillNo, const std::string& desc);

    // --- buttons and the back key
    void OnGamePause();
    void OnGameContinue();
    void OnHome();
    bool GoToBack();
    // The app went to the background.
    void OnApplicationPause(bool paused) override;
    bool IsGamePause() const { return gamePaused; }

    // What the match hands the HUD so its buttons reach up (the HUD sits below the match).
    std::function<void(SkillType)> onSelectSkill;             // the player picked a skill card
    std::function<void()> onHome;                             // leave the match
    std::function<void(bool)> onGamePause;                    // the match's pause flag
    std::function<std::vector<SkillType>(int)> randomSkills;  // the cards' roulette

    // --- widgets and templates (the scene's settings)
    engine::Ref<engine::ui::Button> buttonConinue;
    engine::TemplateRef HP_UI, HP_UIText, Gem_Indicator, Gem_IndicatorText, kill_Info, DamageUIBlue,
        DamageUIRed;
    engine::Ref<engine::Node> HP_Base, HP_BaseText, Indicator_Base, Indicator_BaseText, killInfo_Base,
        PlayerRecord_Base, Damage_Base;
    engine::Ref<engine::Node> readyText, readyStart, gameTime;
    engine::Color gameTimeNormalColor{1, 1, 1, 1}, gameTimeWarningColor{1, 0.25f, 0.2f, 1};
    engine::Ref<engine::ui::Text> gameTimeText;
    engine::Ref<engine::ui::RectTransform> joystickGuide, AimGuide;
    engine::Ref<engine::ui::Image> AimGuideImg;
    engine::Ref<engine::Node> hpAlert;
    engine::Ref<engine::Node> killedMessage;
    engine::Ref<engine::ui::Image> killUserImg;
    engine::Ref<engine::ui::Text> killUserLv, killMessage;
    engine::Ref<engine::Node> HitMessage, LvupMessage, KillCount;
    engine::Ref<engine::ui::Text> KillCountText;
    engine::Ref<engine::Node> HPGuide;
    engine::Ref<engine::ui::Text> playLevel;
    engine::Ref<engine::ui::Slider> playExpGauge;
    engine::Ref<engine::Node> selectSkills;
    std::vector<engine::Ref<UISelectSkillInfo>> selectSkillItem;
    engine::Ref<engine::Node> selectSkillResult;
    engine::Ref<engine::ui::Image> selectSkillIcon;
    engine::Ref<engine::ui::Text> selectSkillInfo;
    engine::Ref<engine::Node> AliveInfo;
    engine::Ref<engine::ui::Text> AliveCount;
    engine::Ref<engine::Node> Pop_GamePause;
    engine::Ref<engine::ui::Button> Button_GamePause, buttonPauseContinue, buttonPauseHome;
    engine::Ref<engine::Node> TownUI;
    engine::Ref<engine::ui::RectTransform> HealerInfo, AbilityInfo;

    // --- pools
    std::vector<engine::Ref<UIHPInfo>> HPUIList, HPUITextList, HPUIAllocList, HPUITextAllocList;
    std::vector<engine::Ref<UIIndicator>> IndicatorList, IndicatorTextList;
    std::vector<engine::Ref<UIPlayerkillInfo>> UIKillList;
    std::vector<engine::Ref<UIPlayerRecord>> UIPlayerRecordList;
    std::vector<engine::Vec3> UIPlayerRecordListPosList;
    std::vector<engine::Ref<engine::ui::Text>> DamageUIBlueList, DamageUIRedList;
    int currentUISkillIndex = 0;  // kill-feed lines in use
    engine::RoutineHandle hpAlertCo;
    std::function<void()> continueNext;
    bool gamePauseEnable = true;

    static constexpr int kHPPoolSize = 50;
    static constexpr int kIndicatorPoolSize = 50;
    static constexpr int kKillFeedSize = 10;
    static constexpr int kDamagePoolCopies = 10;
    static constexpr float kDamageShowTime = 0.5f;
    static constexpr float kKillFeedTime = 2.0f;
    static constexpr float kHPAlertTime = 0.5f;
    static constexpr float kBannerTime = 1.5f;
    static constexpr float kKillBannerTime = 2.0f;
    static constexpr float kKilledBannerTime = 3.0f;
    static constexpr float kSkillResultTime = 2.0f;
    static constexpr float kJoystickGuideMin = 0.05f;
    static constexpr float kKillFeedLineHeight = 34.0f;

    // What the match last told the HUD, for the match readout and for a HUD without widgets.
    int readyStep = 0;
    bool gameTimeShown = false;
    int aliveCount = 0;
    int killCount = 0;
    int playLv = 0;
    float playExp = 0;
    // Every kill-feed entry and the player's own kills since the last reset: killer, victim.
    std::vector<std::pair<std::string, std::string>> killFeed, killBanners;
    bool townUI = false;
    engine::Vec3 townHealerUIPos{0, 0, 0}, townAbilityUIPos{0, 0, 0};  // screen points of the town labels
    bool resultReady = false;
    bool showSelectSkill = false;
    std::vector<SkillType> selectSkillList;  // the offer on show
    int selectSkillInfoNo = 0;               // the last skill message
    std::string selectSkillInfoDesc;

    void Awake() override;
    void OnDestroy() override;

private:
    UIHPInfo* Alloc(std::vector<engine::Ref<UIHPInfo>>& free, std::vector<engine::Ref<UIHPInfo>>& lent);
    void Release(UIHPInfo* info, std::vector<engine::Ref<UIHPInfo>>& free,
                 std::vector<engine::Ref<UIHPInfo>>& lent);
    void MakePools();
    engine::ui::Text* MakeDamageLabel(const engine::TemplateRef& templ,
                                      std::vector<engine::Ref<engine::ui::Text>>& pool);
    // A world point through the play camera onto the HUD plane (UI world space).
    engine::Vec3 WorldToHUD(const engine::Vec3& world) const;
    engine::Vec3 ScreenToHUD(const engine::Vec3& screen) const;
    // Shows NODE for SECONDS of game time, once; false when the HUD is off.
    bool ShowFor(const engine::Ref<engine::Node>& node, float seconds);
    engine::Routine HideAfter(engine::Ref<engine::Node> node, float seconds);
    engine::Routine DamageNumber(engine::Ref<engine::ui::Text> label, PlayerID team);
    engine::Routine KillFeedLine(engine::Ref<UIPlayerkillInfo> line);
    // Hides LABEL and puts it back in its colour's pool, once.
    void ReturnDamageLabel(engine::ui::Text* label, PlayerID team);
    // Hides what a running timer would hide later: kill-feed lines, numbers, banners.
    void ClearTimedWidgets();
    void Wire(const engine::Ref<engine::ui::Button>& button, void (UIPlay::*handler)());

    bool poolsMade = false;
    uint32_t feedClearSerial = 0;
    bool gamePaused = false;
    float timeScaleBeforePause = 1;
};
