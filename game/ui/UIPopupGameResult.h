#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "game/ui/GameResultInfo.h"
#include "game/ui/UIPopup.h"

// The result of a run: the player's place and fighter, the kills, keys, gold and experience the
// run earned (already in the profile: this popup only counts the header up), a grade-up with the
// fighters it unlocks, and the offer to double gold and keys for a rewarded video. The exit
// button ends the match.
class UIPopupGameResult : public UIPopup {
public:
    static constexpr float kPayOutDelay = 0.5f;
    static constexpr float kShowcaseScale = 200.0f;
    static constexpr float kFlightSpeed = 2.0f;  // a flying icon lands in 1 / kFlightSpeed seconds

    void Open(const GameResultInfo& info);
    void OnGetDouble();
    void OnShare();
    void OnSkipAds();
    void ExitPlay();

    // "st", "nd", "rd" for ranks 1 to 3; nothing for every other rank.
    static std::string RankPostFix(int rank);

    engine::Ref<engine::ui::Text> mykillRank;
    engine::Ref<engine::ui::Text> mykillRankPostFix;
    engine::Ref<engine::ui::Text> killCount;
    engine::Ref<engine::ui::Text> keyAmount;
    engine::Ref<engine::ui::Text> goldAmount;
    engine::Ref<engine::ui::Text> expAmount;
    engine::Ref<engine::Node> characterPos;
    engine::Ref<engine::Node> ShareUI;
    engine::Ref<engine::Node> iconGold;
    engine::Ref<engine::Node> iconExp;
    engine::Ref<engine::Node> buttonGetDouble;
    engine::Ref<engine::Node> buttonExit;
    engine::Ref<engine::Node> buttonSkip;
    engine::Ref<engine::Node> buttonShare;
    engine::Ref<engine::Node> Ranking;
    engine::Ref<engine::Node> ChestBox;

    GameResultInfo resultInfo;
    bool recordingFlag = false;
    bool showAdsFlag = false;
    bool rewardDoubleEnable = false;
    engine::Ref<engine::Node> createCharacter;
    engine::Ref<engine::Node> createGoods;

    // Ends the match; the match sets it.
    std::function<void()> onExitPlay;

    bool DoubleRewardTaken() const { return doubled; }

    void Awake() override;

private:
    engine::Routine PayOutAfter(float seconds);
    void AccuireItem();
    void SetExp(int exp, int prevGrade, int prevExp);
    void StartAttach(engine::Node* target, engine::Node* item, std::function<void()> finish);
    void CheckGradeUp();
    void ShowUnlockedCharacters(std::vector<int> list);
    void ShowRewardBox();
    void ShowCharacter(int characterNo);
    void ReturnCharacter();
    void Wire(const engine::Ref<engine::Node>& node, void (UIPopupGameResult::*handler)());

    engine::RoutineHandle payOutCo;
    bool doubled = false;
    bool gradeUpShown = false;
};
