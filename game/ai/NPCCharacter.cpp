#include "game/ai/NPCCharacter.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<NPCCharacter> registration("NPCCharacter", [](auto& f) {
    f.Field("CharacterNo", &NPCCharacter::CharacterNo)
        .Field("characterBaseNPC", &NPCCharacter::characterBaseNPC)
        .Field("AINo", &NPCCharacter::AINo)
        .Field("NPC_hp", &NPCCharacter::NPC_hp)
        .Field("NPC_damage", &NPCCharacter::NPC_damage)
        .Field("NPC_speed", &NPCCharacter::NPC_speed)
        .Field("NPC_dieDropAmount", &NPCCharacter::NPC_dieDropAmount)
        .Field("NPC_dieHPBonus", &NPCCharacter::NPC_dieHPBonus)
        .Field("NPC_dieDamageBonus", &NPCCharacter::NPC_dieDamageBonus);
});
}  // namespace

void NPCCharacter::SetNPCCharacterInfo(int index) {
    GamePlayCharacterInfo info;
    info.team = PlayerID::npc;
    info.grade = 1;
    info.playerIndex = index;
    info.characterNo = CharacterNo;
    // A default rival row: no level, no skills. Its brain number is the NPC's AINo, which
    // picks among the NPC brains of the AI catalogue (1-based, out of range gives the first).
    info.abilityInfo = TableCharacterEnemyInfo{};
    info.abilityInfo.AIIndex = AINo;
    SetCharacterInfo(info);
    moveType = CharacterMoveType::characterController;
    CreateCharacter(true);

    hp = NPC_hp;
    damage = NPC_damage;
    speed = NPC_speed;
    dieDropAmount = NPC_dieDropAmount;
    dieHPBonus = static_cast<float>(NPC_dieHPBonus);
    dieDamageBonus = static_cast<float>(NPC_dieDamageBonus);
    currentGemItemCount = NPC_dieDropAmount;
}
