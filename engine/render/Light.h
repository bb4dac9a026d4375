#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A directional light: it shines along its node's forward axis. The first enabled light lights
// the scene; with shadows it renders a soft shadow map around what the camera looks at.
//   {"Light": {"color": "#FFF4E0", "intensity": 1.1, "shadows": "soft", "ambientColor": "#5A6478"}}
class Light : public Component {
public:
    ~Light() override;
    enum class Shadows { None, Hard, Soft };

    Color color;
    float intensity = 1.0f;
    Shadows shadows = Shadows::Soft;
    float shadowStrength = 0.7f;   // 0: no darkening, 1: full
    float shadowDistance = 40.0f;  // side of the square the shadow map covers, in world units
    Color ambientColor{0.35f, 0.38f, 0.45f, 1};

    Vec3 direction() const;  // unit vector along which the light travels
    // The light that lights the scene: the first enabled one; nullptr when there is none.
    static Light* Main();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
