/*
 * Registers the component type with the card shop and interstitial values as named fields, so
 * scene data can replace their defaults.
 */
#include "game/matchinfo/GameConfig.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<GameConfig> reg("GameConfig", [](auto& f) {
    f.Field("CardRefreshTime", &GameConfig::CardRefreshTime)
        .Field("CardSlotAmount", &GameConfig::CardSlotAmount)
        .Field("refreshInterstitialTime", &GameConfig::refreshInterstitialTime);
});
}  // namespace
