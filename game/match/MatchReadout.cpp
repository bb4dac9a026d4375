/*
 * Turns the match manager's counters and fighter lists into text, reading them afresh on each
 * call. Dump writes one match line and then a line per fighter; Read returns one value by name and
 * hands the last part of a fighter.N.FIELD name to FighterField. Both use the same helpers for
 * states, sides and decimals, so such a value is spelled alike in either.
 */
#include "game/match/MatchReadout.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/combat/PlayCharacter.h"
#include "game/match/GamePlayManager.h"

namespace {
const char* StateName(GamePlayState state) {
    switch (state) {
        case GamePlayState::ready:
            return "ready";
        case GamePlayState::play:
            return "play";
        case GamePlayState::gameend:
            return "gameend";
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new state lacks a case.
    return "?";
}

const char* SideName(PlayerID side) {
    switch (side) {
        case PlayerID::blue:
            return "blue";
        case PlayerID::red:
            return "red";
        case PlayerID::npc:
            return "npc";
        case PlayerID::trap:
            return "trap";
    }
    return "?";
}

// Two decimals keep the text short and easy to compare: 3.14159 becomes 3.14.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
    return buffer;
}

// NPC fighters are never on the live list: a fighter's own state tells whether it is down.
bool IsAlive(const GamePlayManager&, const PlayCharacter* c) {
    return c->GetCurrentState() != PlayCharacter::CharacterState::die;
}

// Gives no value for an unknown name, which lets Read fall through to its own error message.
std::optional<std::string> FighterField(const GamePlayManager& m, const PlayCharacter& c,
                                        const std::string& f) {
    if (f == "side") return SideName(c.GetTeamSide());
    if (f == "nickname") return c.GetCharacterInfo().nickName;
    if (f == "character") return std::to_string(c.GetCharacterInfo().characterNo);
    if (f == "hp") return Number(c.currentHP);
    if (f == "gems") return std::to_string(c.GetCurrentGemItemCount());
    if (f == "level") return std::to_string(c.GetLv());
    if (f == "kills") return std::to_string(c.GetKillCount());
    if (f == "ready") return c.isReady ? "true" : "false";
    if (f == "dead") return IsAlive(m, &c) ? "false" : "true";
    if (f == "x") return Number(c.node().position().x);
    if (f == "z") return Number(c.node().position().z);
    return std::nullopt;
}
}  // namespace

std::string MatchReadout::Dump() {
    GamePlayManager* m = GamePlayManager::instance();
    if (!m) return "no match\n";
    // alive is worked out from two counters while live is the length of a list, so they can
    // differ: a total of 10 with 3 deaths gives alive 7, whatever the list holds.
    std::string out = std::string("match ") + StateName(m->currentState) + " stage " +
                      std::to_string(m->currentStageNo) + " step " + std::to_string(m->currentStageStep) +
                      " alive " + std::to_string(m->gameInfo.totalPlayerCount - m->dieCharacterCount) +
                      " live " + std::to_string(m->characterListLive.size()) + " kills " +
                      std::to_string(m->myKillCount) + "\n";
    for (const auto& ref : m->characterListAll) {
        const PlayCharacter* c = ref.get();
        // An entry whose fighter is gone reads as null and gets no line.
        if (!c) continue;
        engine::Vec3 p = c->node().position();
        // The word at the line's end tests for death first, so a dead fighter reads dead even if
        // its ready flag is still set.
        out += "  fighter " + std::to_string(c->GetPlayerIndex()) + " " + SideName(c->GetTeamSide()) + " '" +
               c->GetCharacterInfo().nickName + "' hp " + Number(c->currentHP) + " gems " +
               std::to_string(c->GetCurrentGemItemCount()) + " level " + std::to_string(c->GetLv()) +
               " kills " + std::to_string(c->GetKillCount()) + " at " + Number(p.x) + " " + Number(p.z) +
               (IsAlive(*m, c) ? (c->isReady ? " ready" : " waiting") : " dead") + "\n";
    }
    return out;
}

std::optional<std::string> MatchReadout::Read(const std::string& field, std::string& error) {
    GamePlayManager* m = GamePlayManager::instance();
    if (!m) {
        error = "no match manager in the loaded scenes";
        return std::nullopt;
    }
    if (field == "state") return StateName(m->currentState);
    if (field == "stage") return std::to_string(m->currentStageNo);
    if (field == "step") return std::to_string(m->currentStageStep);
    if (field == "alive") return std::to_string(m->gameInfo.totalPlayerCount - m->dieCharacterCount);
    if (field == "live") return std::to_string(m->characterListLive.size());
    if (field == "entered") return std::to_string(m->activeCharacterCount);
    if (field == "kills") return std::to_string(m->myKillCount);
    // Before any step has finished the answer is 0 rather than an error.
    if (field == "rank") return std::to_string(m->resultRank.empty() ? 0 : m->resultRank.back());
    if (field == "ranks") {
        std::string out;
        // Ranks 1, 3 and 2 give "1 3 2"; with no finished step the text is empty, which is still a
        // value and not an error.
        for (int r : m->resultRank) out += (out.empty() ? "" : " ") + std::to_string(r);
        return out;
    }
    // The prefix is 8 characters long. In fighter.12.hp the next dot is at 10, so the number is
    // the 2 characters from 8 and the field is what follows the dot.
    if (field.rfind("fighter.", 0) == 0) {
        size_t dot = field.find('.', 8);
        if (dot != std::string::npos) {
            int number = std::atoi(field.substr(8, dot - 8).c_str());
            PlayCharacter* c = m->GetPlayCharacter(number);
            if (!c) {
                error = "no fighter numbered " + field.substr(8, dot - 8);
                return std::nullopt;
            }
            // An unknown fighter field leaves this block without returning and gets the error
            // below, which quotes the whole name.
            if (auto value = FighterField(*m, *c, field.substr(dot + 1))) return value;
        }
    }
    error = "unknown match field '" + field + "'";
    return std::nullopt;
}
