#pragma once

// Clip numbers of a fighter model.
enum class CharacterAnimType {
    stand = 0,
    move = 1,
    jump = 2,
    attack = 3,
    attacked = 4,
    die = 5,
    attack2 = 6,
    attack3 = 7
};
