#pragma once
#include <optional>
#include <string>

// The running match as scripts and tools read it: one text dump, and single fields to compare.
class MatchReadout {
public:
    // State, stage, step, the living count and one line per fighter (number, side, nickname, HP,
    // gems, level, kills, position, ready or dead); "no match" without a match manager.
    static std::string Dump();
    // One field: state, stage, step, alive (the HUD's living count), live (fighters alive),
    // entered, kills (the player's over the run), rank (the last finished step's), ranks, or
    // fighter.N.FIELD for the fighter numbered N (side, nickname, hp, gems, level, kills, ready,
    // dead, x, z). None with ERROR for an unknown field.
    static std::optional<std::string> Read(const std::string& field, std::string& error);
};
