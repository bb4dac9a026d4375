#pragma once
#include "engine/ui/UIDrawList.h"

namespace engine::ui {

class Canvas;

// Walks a canvas in draw order (parents before children, siblings in order) and fills a draw
// list: widget geometry, clip changes for masks, and the nodes of 3D models placed between
// widgets (any node without a RectTransform below a canvas holds a model).
class CanvasRenderer {
public:
    static void Build(Canvas& canvas, UIDrawList& list, const UIDrawContext& context);
};

}  // namespace engine::ui
