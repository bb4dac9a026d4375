#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

struct Sprite;

// A sprite (or a plain colour without one), drawn simple, 9-sliced or filled.
class Image : public Graphic {
public:
    std::string sprite;  // name in the sprite atlas; empty draws a plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;  // sliced borders: sprite pixels per canvas unit

    void SetFillAmount(float amount);  // clamped to 0..1
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    void Populate(UIDrawList& list, const UIDrawContext& context) override;

private:
    void AddSimple(UIDrawList& list, const Sprite* sp, const Rect& r, const Color& c);
    void AddSliced(UIDrawList& list, const Sprite* sp, const Rect& r, const Color& c);
    void AddFilled(UIDrawList& list, const Sprite* sp, const Rect& r, const Color& c);
    Vec2 WorldToLocal(const Vec3& world) const;
};

}  // namespace engine::ui
