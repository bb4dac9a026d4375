#include "game/ui/UIPopup_Setting.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<UIPopup_Setting> registration("UIPopup_Setting", [](auto& f) {
    RegisterPopupFields<UIPopup_Setting>(f);
});
}  // namespace
