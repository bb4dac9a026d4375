#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One line of a score list: rank (a medal for the first three), name, gems and kills.
class UIPlayerRecord : public engine::Component {
public:
    // The grade is not shown.
    void SetInfo(const std::string& name, int grade);
    // RANK -1 reads "-".
    void SetRankInfo(int rank, const std::string& name, int gemAmount, int killCount);

    engine::Ref<engine::ui::Text> userName;
    engine::Ref<engine::ui::Text> rankText;
    engine::Ref<engine::ui::Image> rankIcon;
    engine::Ref<engine::ui::Text> gemText;
    engine::Ref<engine::ui::Text> killText;
};
