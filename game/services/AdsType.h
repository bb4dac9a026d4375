#pragma once

// What a rewarded video is for: skipping the end of a match, or a reward in the game.
enum class AdsType { gameendSkip = 0, gameReward = 1 };
