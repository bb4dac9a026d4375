#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/matchinfo/PlayerID.h"

// One health bar or name label over a fighter, lent by the HUD.
// FIXME: placeholder. It keeps what it is told; its widgets come with the HUD work.
class UIHPInfo : public engine::Component {
public:
    void SetTeam(PlayerID playerID) { team = playerID; }
    // HP in percent.
    void SetHPInfo(float hp) { hpPercent = hp; }
    void SetNickName(const std::string& name) { nickName = name; }
    void SetDebugInfo(const std::string& info) { nickName = info; }
    void SetGemAmount(int amount) { (void)amount; }

    PlayerID team = PlayerID::blue;
    float hpPercent = 100;
    std::string nickName;
};
