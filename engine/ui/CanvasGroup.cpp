/*
 * Registers the CanvasGroup fields and works out, for a node, what the groups on it and above it
 * add up to. The three queries share one upward walk and differ in how they combine the groups and
 * when they stop.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine::ui {

const Registration<CanvasGroup> canvasGroupReg("CanvasGroup", [](auto& f) {
    f.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
});

void CanvasGroup::SetVisible(bool visible) {
    alpha = visible ? 1.0f : 0.0f;
    blocksRaycasts = visible;
    interactable = visible;
}

namespace {
// Calls f on enabled groups from the node upwards until f returns false or a group ignores its
// parents; that last group still counts.
template <class F>
void ForEachGroup(const Node& node, F&& f) {
    for (const Node* n = &node; n; n = n->parent()) {
        for (auto* g : n->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

float CanvasGroup::AlphaOf(const Node& node) {
    float a = 1;
    // The comma operator returns true whatever the product: two groups at 0.5 give 0.25.
    ForEachGroup(node, [&](CanvasGroup& g) { return a *= g.alpha, true; });
    return a;
}

bool CanvasGroup::InteractableOf(const Node& node) {
    bool on = true;
    // Returning the flag itself ends the walk at the first group that is off.
    ForEachGroup(node, [&](CanvasGroup& g) { return on = g.interactable, on; });
    return on;
}

bool CanvasGroup::BlocksRaycastsOf(const Node& node) {
    bool on = true;
    ForEachGroup(node, [&](CanvasGroup& g) { return on = g.blocksRaycasts, on; });
    return on;
}

}  // namespace engine::ui
