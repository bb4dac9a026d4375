#pragma once

// The result of the last finished step of a run, handed to the result popup by value.
struct GameResultInfo {
    int myCharacterNo = 0;
    int rank = 0;
    int killCount = 0;
    int gold = 0;
    int exp = 0;
    int keyAmount = 0;
    int prevGrade = 0;
    int prevExp = 0;
    bool recording = false;
};
