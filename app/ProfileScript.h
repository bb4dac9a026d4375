#pragma once
#include <optional>
#include <string>
#include <vector>

// The script driver's view of the player's profile: setting it up (gold, fighter cards) and
// reading it back for expectations, through the same rules the game's screens use.
namespace ProfileScript {
// `profile gold N` (the gold becomes N), `profile keys N` (the keys become N) or `profile cards NO N`
// (fighter NO, owned, gets N more cards); empty when done, else why not.
std::string Apply(const std::vector<std::string>& args);
// A profile field: `gold`, `keys`, `grade`, `current` (the fighter played), `fighters` (owned
// fighters' numbers), or `fighter.N.owned|lv|cards|ads`. None with ERROR for an unknown field.
std::optional<std::string> Read(const std::string& field, std::string& error);
}  // namespace ProfileScript
