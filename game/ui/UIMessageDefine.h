#pragma once
#include <cstdint>

// What a message on the UI bus says happened.
enum class UIMessageDefine : int32_t {
    SelectCharacter = 0,
    MyRankLoad = 1,
    ChangeNickName = 2,
    SelectChesetItem = 3,
    RefreshChest = 4,
    UnlockCharacter = 5,
    AccuieCardCharacter = 6,
    PlayCharacterEnable = 7,
    RefreshLobbyCharacter = 8,
    UpgradeCharacterState = 9,
    StartPlay = 10,
    SelectSkill = 11,
};
