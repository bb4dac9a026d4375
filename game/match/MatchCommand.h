#pragma once
#include <string>

// Match changes made by tools rather than by a player's input (the automation driver's
// `match kill`). Each is kept with the running stage run's input, so a replay of the run makes
// the same change at the same point between two frames.
namespace MatchCommand {

// Fighter NUMBER (0 is the player) falls to one blow from KILLER (-1: the battle area), as a death
// in play does; empty, or why it could not ("no living fighter numbered 3").
std::string Kill(int number, int killer);
// Every living fighter but the player falls at once, so the step ends cleared.
std::string KillRivals(int killer);
// Runs TEXT as kept by Kill or KillRivals ("kill 3 -1", "kill rivals 0") without keeping it again;
// empty, or why it could not.
std::string Run(const std::string& text);

}  // namespace MatchCommand
