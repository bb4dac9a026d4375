#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

// The root of a widget tree. Its rectangle covers the screen in canvas units: the reference
// resolution (1280x720) scaled to the screen, matching width and height by `matchWidthOrHeight`
// (0 width, 1 height, in between a blend of the two). The canvas node sits at the UI world
// origin, so UI world units are canvas units and the screen centre is (0, 0).
// Screen positions are pixels with the origin at the bottom-left, y up.
class Canvas : public Component {
public:
    static constexpr Vec2 kReferenceResolution{1280, 720};

    // The orthographic camera that shows this canvas; its size follows the canvas. Without one,
    // every camera whose culling mask holds layer "UI" draws the canvas.
    Ref<Camera> worldCamera;
    int sortingOrder = 0;  // canvases with a higher order draw on top and take pointers first
    float matchWidthOrHeight = 0.5f;

    // Canvas units per screen pixel, inverted: screen pixels per canvas unit.
    float scaleFactor() const;
    // This canvas's size in canvas units for the current screen.
    Vec2 canvasSize() const;

    // Screen pixels to UI world space and back (the UI root's own plane, z = 0).
    Vec3 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(const Vec3& world) const;
    // Reference-resolution coordinates (1280x720, origin top-left, y down, as designers and
    // scripts give them) to screen pixels.
    static Vec2 ReferenceToScreen(Vec2 reference);

    // Brings the tree up to date: sizes the root to the screen when that changed, then runs the
    // layout pass of the marked widgets (see RectTransform).
    void Layout();

    // The active canvases, top-most first. Canvases join a registry as they come on and leave it
    // as they go off, so this never walks the scene.
    static std::vector<Canvas*> ActiveCanvases();
    // The same into OUT, reusing its storage: what the per-frame passes call, so that a frame
    // with an unchanged UI allocates nothing.
    static void ActiveCanvases(std::vector<Canvas*>& out);
    // The canvas a widget belongs to (the nearest one above it), or none.
    static Canvas* Of(const Node& node);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static void MarkEveryCanvas();
    RectTransform* rectTransform() const;

    mutable Ref<RectTransform> rt;
    bool retained = false;
};

}  // namespace engine::ui
