#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// One line of the kill feed: who slew whom.
class UIPlayerkillInfo : public engine::Component {
public:
    void SetInfo(const std::string& killer, const std::string& victim);

    engine::Ref<engine::ui::Text> killUserName;
    engine::Ref<engine::ui::Text> killedUserName;
};
