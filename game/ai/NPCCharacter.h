#pragma once
#include "engine/core/Object.h"
#include "game/combat/PlayCharacter.h"

// A neutral fighter placed in an arena by the level designer: it fights like any fighter, but its
// stats come from its own fields instead of the tables, it never picks up items and it never
// counts for the end of a step.
class NPCCharacter : public PlayCharacter {
public:
    // Sets the NPC up for a match under number PLAYERINDEX (it follows the starting rivals).
    void SetNPCCharacterInfo(int playerIndex);

    // --- Designer settings
    int CharacterNo = 101;                       // model number in the NPC catalogue (101 and up)
    engine::Ref<engine::Node> characterBaseNPC;  // unused: the model goes under the fighter's own node
    int AINo = 0;  // its NPC brain in the AI catalogue (1-based; out of range gives the first)
    float NPC_hp = 100;
    float NPC_damage = 10;
    float NPC_speed = 3;
    int NPC_dieDropAmount = 0;  // gems it is worth; also its starting gem count
    int NPC_dieHPBonus = 0;
    int NPC_dieDamageBonus = 0;
};
