#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// One edge indicator: an icon, or the number of gems a fighter out of view carries.
class UIIndicator : public engine::Component {
public:
    void SetGemAmount(int amount);

    engine::Ref<engine::ui::Text> gemAmount;
};
