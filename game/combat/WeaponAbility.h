#pragma once

// A fighter's weapon modifiers. Percentages: 100 leaves a value unchanged (value x percent x 0.01).
// The values here are the ones InitSkillInfo restores.
struct WeaponAbility {
    int throwDir = 0;  // bit 0: two extra weapons at +-90 degrees; bit 1: one extra at 180
    float distancePer = 100;
    float weaponSpeedPer = 100;
    float moveSpeedPer = 100;
    float hpPer = 100;
    bool reboundWall = false;
    float damagePer = 100;
    float criticalChancePer = 0;
    float criticalDamage = 0;  // a critical hit's damage in percent of a normal hit
    bool penetrationWall = false;
    bool penetrationEnemy = false;
    float reloadSpeedPer = 100;  // reload time = WeaponThrowTerm x 100 / reloadSpeedPer
    float poisonTime = 0;        // seconds; 0 = no poison
    float poisonDamage = 0;      // per second, in percent of the hit
    float explosion = 0;
    float sideDamage = 0;    // each side weapon, in percent of the forward one
    float backDamage = 0;    // the back weapon, in percent of the forward one
    float weaponSize = 100;  // only values above 100 enlarge
};
