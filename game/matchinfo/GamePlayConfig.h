#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/core/SceneSingleton.h"

// The in-match tuning values: rewards by rank, starting gems, experience per gem and kill, and
// how fighters grow with their gems. The scene sets them; the defaults hold where it does not.
class GamePlayConfig : public SceneSingleton<GamePlayConfig> {
public:
    // One row of the reward table.
    struct GameRewardInfo {
        int rank = 0;
        int rewardGold = 0;
        int rewardExp = 0;
        int rewardKey = 0;
    };
    // Growth factors for a gem count.
    struct CharacterGemScaleInfo {
        float scale = 1;   // model size factor
        float damage = 0;  // extra damage as a share of base damage
        float hp = 0;      // extra health as a share of base health
    };

    float GetHPRecoveryRatio() const { return HPRecoveryRatio; }
    int GetPlayerGemAmount() const { return playerGemAmount; }
    float GetPlayerDamageReduce() const { return damageReduce; }
    int GetGemExpInPlay() const { return gemExpInPlay; }
    int GetEnemyExpInPlay() const { return enemyExpInPlay; }
    float GetCharacterScaleByGem() const { return characterScaleByGemMax; }
    float GetCharacterDamageByGemMax() const { return characterDamageByGemMax; }
    float GetCharacterHPByGemMax() const { return characterHPByGemMax; }
    float GetCharacterScaleGemMin() const { return characterScaleGemMin; }
    float GetCharacterScaleGemMax() const { return characterScaleGemMax; }
    int GetRankPointCount() const { return static_cast<int>(rankPoint.size()); }

    // The first row whose rank is at least RANK, or none.
    const GameRewardInfo* GetRewardInfo(int rank) const;
    // Fills gemScaleInfo for GEMAMOUNT and returns it; the next call overwrites it.
    CharacterGemScaleInfo& GetCharacterScale(int gemAmount);
    int GetKeyMultiply(int gamePlayCount) const;
    int GetKeyMultiplyBonus(int idx) const;

    float HPRecoveryRatio = 0;
    std::vector<GameRewardInfo> rankPoint;  // ascending rank
    int playerGemAmount = 1;
    float damageReduce = 0.2f;
    float characterScaleByGemMax = 0;
    float characterDamageByGemMax = 0;
    float characterHPByGemMax = 0;
    float characterScaleGemMin = 0;
    float characterScaleGemMax = 0;
    std::vector<int> gemBonusMultiply;
    std::vector<int> keyBonusMultiply;
    int gemExpInPlay = 0;
    int enemyExpInPlay = 0;
    CharacterGemScaleInfo gemScaleInfo;
};

// A reward row in templates: {"rank": 1, "rewardGold": 100, "rewardExp": 50, "rewardKey": 2}.
template <>
struct engine::FieldTraits<GamePlayConfig::GameRewardInfo> {
    static bool Load(const engine::Json& j, GamePlayConfig::GameRewardInfo& out, engine::LoadContext& ctx,
                     const std::string& m);
};
