#pragma once
#include "engine/core/Node.h"
#include "engine/core/Object.h"

// Turns a designer-linked node on or off; a link left empty in the template is skipped, so a
// screen whose optional parts are missing still works.
inline void SetActive(const engine::Ref<engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}
