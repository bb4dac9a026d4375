#pragma once

// Kinds that the designer tables name by number. A table cell is cast to these without checks,
// so a value outside the list is kept as it is.

enum class SkillType : int {
    weaponDistance = 1,
    weaponSpeed = 2,
    moveSpeed = 3,
    weaponSize = 4,
    weaponThrowSide = 5,
    weaponThrowBack = 6,
    weaponReboundWall = 7,
    increaseDamage = 8,
    increaseMaxHP = 9,
    criticalChance = 10,
    penetrationWall = 11,
    penetrationEnemy = 12,
    reloadSpeed = 13,
    poison = 14,
    explosion = 15,
    weaponCount = 16,
};

enum class ItemPriceType : int { inapp = 1, showAds = 2, gem = 11, gold = 12, dayLogin = 21 };

enum class RewardItemType : int { character = 1, key = 11, gold = 12, chest = 21 };

enum class LanguageType : int { KOR = 0, ENG = 1, NONE = 2 };
