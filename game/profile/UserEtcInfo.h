#pragma once

// Settings and counters, stored as plain text beside the profile. A new record has every field 0.
struct UserEtcInfo {
    int soundState = 0;         // 0 = on, 1 = off
    int notificationState = 0;  // 0 = on, 1 = off
    int languageType = 0;       // a LanguageType value
    int reviewState = 0;        // 1 once the player accepted the review prompt
    int battleCount = 0;
    int changeNickNameCount = 0;
    int enemyIndex = 0;
    int lastLoginDay = 0;  // day number of the last start on a new day
    int loginDay = 0;      // calendar days since the first start, counting from 1
    int touchControl = 0;  // 0 = the two sticks (pad mode), 1 = touch mode

    bool operator==(const UserEtcInfo&) const = default;
};
