#pragma once
#include "engine/core/Component.h"

namespace engine {
class Node;
}

namespace engine::ui {

// Shows, fades or blocks a whole subtree: alpha multiplies every graphic below, `interactable`
// false disables the selectables below, `blocksRaycasts` false lets pointers pass through.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // A group that ignores the groups above it.
    bool ignoreParentGroups = false;

    // Show (alpha 1, taking pointers) or hide (alpha 0, letting them through).
    void SetVisible(bool visible);

    // The combined effect of every group on NODE and above it.
    static float AlphaOf(const Node& node);
    static bool InteractableOf(const Node& node);
    static bool BlocksRaycastsOf(const Node& node);
};

}  // namespace engine::ui
