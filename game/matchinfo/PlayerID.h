#pragma once

// The side a fighter is on. The player is always blue; a killer number of -1 means no fighter.
enum class PlayerID : int { blue = 0, red = 1, npc = 2, trap = 3 };
