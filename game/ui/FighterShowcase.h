#pragma once
#include "engine/core/Node.h"
#include "engine/core/Object.h"

// A fighter shown as a live 3D model inside the UI: the lobby, the fighter select, the
// new-fighter popup and the match result use it. The model comes from the scene object pool and
// goes back there when the screen shows another fighter or closes.
namespace FighterShowcase {
// Takes fighter NO (1-based) from the pool, faces it to the viewer under ANCHOR at SCALE, plays
// its stand animation and puts its renderers on the "UI" layer; RAISESORTING draws it 10 orders
// above the panel behind it. None (with a log line) when there is no such fighter or anchor.
engine::Node* Show(int no, engine::Node* anchor, engine::Vec3 scale, bool raiseSorting);
// Returns MODEL to the pool, if there is one, and forgets it. RAISEDSORTING undoes the raise of
// Show, so a pooled model shown again elsewhere draws at its own orders.
void Return(engine::Ref<engine::Node>& model, bool raisedSorting);
}  // namespace FighterShowcase
