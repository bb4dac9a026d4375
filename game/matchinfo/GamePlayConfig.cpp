/*
 * Loads the match tuning values and answers questions about them. Reward rows go through a strict
 * reader of their own, while the other values register as plain fields. The lookups then pick a
 * reward row by rank, interpolate a fighter's growth from its gem count, and read the key
 * multiplier either by a wrapping play count or by a plain index.
 */
#include "game/matchinfo/GamePlayConfig.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"

bool engine::FieldTraits<GamePlayConfig::GameRewardInfo>::Load(const engine::Json& j,
                                                               GamePlayConfig::GameRewardInfo& out,
                                                               engine::LoadContext& ctx,
                                                               const std::string& m) {
    if (!j.is_object()) return ctx.Fail(m, "expected a reward row object"), false;
    // Starts from defaults, so a member the row leaves out stays 0 whatever the caller passed in.
    out = {};
    for (const auto& [key, value] : j.items()) {
        // Maps the key to the integer it fills; null marks an unknown key, so a misspelt name
        // fails the load instead of being ignored.
        int* field = key == "rank"         ? &out.rank
                     : key == "rewardGold" ? &out.rewardGold
                     : key == "rewardExp"  ? &out.rewardExp
                     : key == "rewardKey"  ? &out.rewardKey
                                           : nullptr;
        // The comma operator records the failure first and then yields false as the return value.
        if (!field) return ctx.Fail(m + "/" + key, "unknown member of a reward row"), false;
        if (!engine::FieldTraits<int>::Load(value, *field, ctx, m + "/" + key)) return false;
    }
    return true;
}

namespace {
const engine::Registration<GamePlayConfig> reg("GamePlayConfig", [](auto& f) {
    f.Field("HPRecoveryRatio", &GamePlayConfig::HPRecoveryRatio)
        .Field("rankPoint", &GamePlayConfig::rankPoint)
        .Field("playerGemAmount", &GamePlayConfig::playerGemAmount)
        .Field("damageReduce", &GamePlayConfig::damageReduce)
        .Field("characterScaleByGemMax", &GamePlayConfig::characterScaleByGemMax)
        .Field("characterDamageByGemMax", &GamePlayConfig::characterDamageByGemMax)
        .Field("characterHPByGemMax", &GamePlayConfig::characterHPByGemMax)
        .Field("characterScaleGemMin", &GamePlayConfig::characterScaleGemMin)
        .Field("characterScaleGemMax", &GamePlayConfig::characterScaleGemMax)
        .Field("gemBonusMultiply", &GamePlayConfig::gemBonusMultiply)
        .Field("keyBonusMultiply", &GamePlayConfig::keyBonusMultiply)
        .Field("gemExpInPlay", &GamePlayConfig::gemExpInPlay)
        .Field("enemyExpInPlay", &GamePlayConfig::enemyExpInPlay);
});
}  // namespace

const GamePlayConfig::GameRewardInfo* GamePlayConfig::GetRewardInfo(int rank) const {
    // The first row, in table order, that covers the rank: rows for 1, 3, 5 give rank 4 the row of 5.
    for (const GameRewardInfo& row : rankPoint)
        if (row.rank >= rank) return &row;
    // The rank lies beyond the last row, such as rank 6 with rows for 1, 3 and 5, so callers must
    // handle null. A returned row points into rankPoint and lasts only while that vector is
    // unchanged.
    return nullptr;
}

GamePlayConfig::CharacterGemScaleInfo& GamePlayConfig::GetCharacterScale(int gemAmount) {
    // Linear between the smallest and the largest gem count that grow a fighter.
    const float span = characterScaleGemMax - characterScaleGemMin;
    // Gems beyond the maximum add nothing more.
    const float g = std::min(static_cast<float>(gemAmount), characterScaleGemMax);
    // Equal or reversed limits give full growth and avoid a division by zero.
    const float f = span > 0 ? (g - characterScaleGemMin) / span : 1;
    // Scale is a factor that starts from 1, while damage and hp are shares that start from 0. With
    // limits 10 and 110, 60 gems give f = 0.5; a maximum scale of 1.5 then yields 1.25, and a
    // maximum damage share of 0.4 yields 0.2.
    gemScaleInfo.scale = (characterScaleByGemMax - 1) * f + 1;
    gemScaleInfo.damage = characterDamageByGemMax * f;
    gemScaleInfo.hp = characterHPByGemMax * f;
    return gemScaleInfo;
}

int GamePlayConfig::GetKeyMultiply(int gamePlayCount) const {
    if (keyBonusMultiply.empty()) return 1;
    const int n = static_cast<int>(keyBonusMultiply.size());
    // The list repeats as the count grows. Adding n before the second remainder keeps a negative
    // count in range: with three entries, 4 reads entry 1 and -1 reads entry 2.
    return keyBonusMultiply[static_cast<size_t>(((gamePlayCount % n) + n) % n)];
}

// Unlike GetKeyMultiply this does not wrap; an index outside the list gives the neutral factor 1.
int GamePlayConfig::GetKeyMultiplyBonus(int idx) const {
    if (idx < 0 || idx >= static_cast<int>(keyBonusMultiply.size())) return 1;
    return keyBonusMultiply[static_cast<size_t>(idx)];
}
