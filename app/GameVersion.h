#pragma once
#include <string>

// Names this build of the game with its content: the executable and every table and template
// file go into one digest, so a replay knows whether it is played by the game that recorded it.
std::string GameVersionText();
