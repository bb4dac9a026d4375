#pragma once
#include <string>

// One row of a per-fighter result list, as the result list items show it.
struct GameResultCharacterInfo {
    std::string name;
    int rank = 0;
    int grade = 0;
    int exp = 0;
    int key = 0;
    int gold = 0;
    int rankPoint = 0;
    int killCount = 0;
    bool isMe = false;
};
