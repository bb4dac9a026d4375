#pragma once
#include <string>

#include "FrameRunner.h"

// Runs an automation script (one command a line) against the running game. Returns the exit
// code: 0 when every line ran, 1 when an expectation failed, 2 for a bad line.
int RunScript(const std::string& path, FrameRunner& runner);
