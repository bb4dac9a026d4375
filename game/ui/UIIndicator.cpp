/*
 * Registers the indicator and writes its gem count as decimal text, doing nothing when no text is
 * set.
 */
#include "game/ui/UIIndicator.h"

#include <string>

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<UIIndicator> registration("UIIndicator", [](auto& f) {
    f.Field("gemAmount", &UIIndicator::gemAmount);
});
}  // namespace

void UIIndicator::SetGemAmount(int amount) {
    if (gemAmount) gemAmount->SetText(std::to_string(amount));
}
