/*
 * Strikes down fighters on the match's live list, either by direct call or from a line of text.
 * Kill and KillRivals work through the Do helpers and then record a text line; Run parses such a
 * line and calls the same helpers, so a replayed command is not recorded a second time. An empty
 * string means success throughout.
 */
#include "game/match/MatchCommand.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "game/combat/PlayCharacter.h"
#include "game/match/GamePlayManager.h"
#include "game/match/ReplayRecorder.h"

namespace {

std::string DoKill(int number, int killer) {
    GamePlayManager* match = GamePlayManager::instance();
    if (!match) return "no match manager in the loaded scenes";
    for (const auto& ref : match->characterListLive)
        if (PlayCharacter* fighter = ref.get(); fighter && fighter->GetPlayerIndex() == number) {
            // A death can change the live list, so the loop must not go on after the blow.
            fighter->Attacked(killer, 1e9f, false);
            return "";
        }
    return "no living fighter numbered " + std::to_string(number);
}

std::string DoKillRivals(int killer) {
    GamePlayManager* match = GamePlayManager::instance();
    if (!match) return "no match manager in the loaded scenes";
    // Every one falls in this same frame, so late rivals have no time to enter.
    std::vector<engine::Ref<PlayCharacter>> live = match->characterListLive;
    // Walks a copy, since a death can change the match's own list. Finding no rival to strike
    // still counts as success.
    for (const auto& ref : live)
        if (PlayCharacter* fighter = ref.get(); fighter && fighter->GetPlayerIndex() != 0)
            fighter->Attacked(killer, 1e9f, false);
    return "";
}

bool ToInt(const std::string& word, int& out) {
    const char* end = word.data() + word.size();
    // from_chars stops at the first character it cannot use, so the end check refuses "3x"; an
    // empty word or a number beyond int's range fails through ec.
    auto [at, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && at == end;
}

}  // namespace

namespace MatchCommand {

std::string Kill(int number, int killer) {
    std::string error = DoKill(number, killer);
    // A kill that found nobody changed nothing, so it is not recorded.
    if (error.empty())
        ReplayRecorder::RecordCommand("kill " + std::to_string(number) + " " + std::to_string(killer));
    return error;
}

std::string KillRivals(int killer) {
    std::string error = DoKillRivals(killer);
    if (error.empty()) ReplayRecorder::RecordCommand("kill rivals " + std::to_string(killer));
    return error;
}

std::string Run(const std::string& text) {
    std::istringstream in(text);
    std::string verb, who, by, extra;
    in >> verb >> who >> by >> extra;
    int killer = 0, number = 0;
    if (verb != "kill" || !extra.empty() || !ToInt(by, killer)) return "not a match command: '" + text + "'";
    if (who == "rivals") return DoKillRivals(killer);
    if (!ToInt(who, number)) return "not a match command: '" + text + "'";
    return DoKill(number, killer);
}

}  // namespace MatchCommand
