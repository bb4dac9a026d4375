#pragma once
#include <cstdint>

#include "game/ui/UIMessageDefine.h"

// One post on the UI bus, made fresh by its sender. Payload values the message does not use
// stay 0.
struct UIMessage {
    UIMessageDefine messageID = UIMessageDefine::SelectCharacter;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;  // spare

    UIMessage() = default;
    explicit UIMessage(UIMessageDefine id, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0)
        : messageID(id), param1(p1), param2(p2), param3(p3) {}
};
