#pragma once

// Every match is Collectors; BattleRoyal is named by the data but never played.
enum class GameMode : int { Collectors = 0, BattleRoyal = 1 };

// Where a match is: count-down and town, play, or over.
enum class GamePlayState : int { ready = 0, play = 1, gameend = 2 };
