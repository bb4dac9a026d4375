#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/data/TableTypes.h"
#include "game/matchinfo/PlayerID.h"
#include "game/ui/UIMessage.h"

class UIHPInfo;

// The in-match HUD. The shell switches it on and off; its widgets come with the match screen.
// FIXME: placeholder. The operations the match and the fighters call do nothing yet (the HP bars
// are none); the HUD work fills them.
class UIPlay : public engine::Component {
public:
    void InitUI() {}
    void ResetPlayUI() { readyStep = 0; }
    void InitPlay() {}
    void ProcessMessage(const UIMessage&) {}

    // Count-down labels: 1 ready, 2 start, 3 both hidden.
    void SetReady(int step) { readyStep = step; }
    void ShowGameTime() { gameTimeShown = true; }
    void SetAliveCount(int count) { aliveCount = count; }
    void SetKillInfo(const std::string& killer, const std::string& victim) {
        killFeed.emplace_back(killer, victim);
    }
    void SetKillUserInfo(const std::string& killer, const std::string& victim) {
        killBanners.emplace_back(killer, victim);
    }
    // Whether the automatic pause panel may open.
    void SetGamePauseFlag(bool enable) { pauseFlag = enable; }
    void ShowTownUI(bool enable) { townUI = enable; }
    void SetTownUIPosition(const engine::Vec3& healerPos, const engine::Vec3& abilityPos) {
        townHealerUIPos = healerPos;
        townAbilityUIPos = abilityPos;
    }
    void ReadyGameResult() { resultReady = true; }

    // Bars and labels lent to fighters while they are alive.
    UIHPInfo* AllocHP() { return nullptr; }
    UIHPInfo* AllocHPText() { return nullptr; }
    void ReleaseHP(UIHPInfo* info) { (void)info; }
    void ReleaseHPText(UIHPInfo* info) { (void)info; }

    void SetJoystickGuide(const engine::Vec3& pos) { (void)pos; }
    void SetAimGuideUI(const std::string& img, float scale) { (void)img, (void)scale; }
    void SetAimGuideColor(bool enable) { (void)enable; }
    void SetAimGuideEnable(bool enable) { (void)enable; }
    void SetAimGuidePos(const engine::Vec3& pos, float degree) { (void)pos, (void)degree; }
    void SetHit() {}
    void SetHPAlert() {}
    void SetDamageUI(PlayerID team, int damage, const engine::Vec3& hitPos) {
        (void)team, (void)damage, (void)hitPos;
    }
    void SetKillCount(int count) { (void)count; }
    void SetPlayLv(int level) { (void)level; }
    void SetPlayExpGauge(float amount) { (void)amount; }
    // The skill choice stays open from ShowSelectSkills until the player picks (the HUD work).
    bool IsShowSelectSkill() const { return showSelectSkill; }
    void ShowSelectSkills(const std::vector<SkillType>& list) {
        selectSkills = list;
        showSelectSkill = true;
    }
    void ShowSelectSkillInfo(int skillNo, const std::string& desc) {
        selectSkillInfoNo = skillNo;
        selectSkillInfoDesc = desc;
    }
    void SetLvupMessage() {}

    // What the match last told the HUD, kept until the HUD work draws it.
    int readyStep = 0;
    bool gameTimeShown = false;
    int aliveCount = 0;
    std::vector<std::pair<std::string, std::string>> killFeed, killBanners;  // killer, victim
    bool pauseFlag = true;
    bool townUI = false;
    engine::Vec3 townHealerUIPos{0, 0, 0}, townAbilityUIPos{0, 0, 0};  // screen points of the town labels
    bool resultReady = false;

    // The skill choice on show, as the placeholder was told it.
    bool showSelectSkill = false;
    std::vector<SkillType> selectSkills;
    // The last skill message, as the placeholder was told it.
    int selectSkillInfoNo = 0;
    std::string selectSkillInfoDesc;
};
