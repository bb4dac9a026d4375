#pragma once
#include "game/core/SceneSingleton.h"

// Meta-game timing values the scene sets: the card shop's offer and the interstitial spacing.
class GameConfig : public SceneSingleton<GameConfig> {
public:
    int GetCardRefreshTime() const { return CardRefreshTime; }
    int GetCardSlotAmount() const { return CardSlotAmount; }

    int CardRefreshTime = 30;            // seconds between renewals of the card shop's offer
    int CardSlotAmount = 1;              // cards the card shop offers
    float refreshInterstitialTime = 40;  // minimum seconds between interstitial ads; the ad manager reads it
};
