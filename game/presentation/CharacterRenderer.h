#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"

// The invulnerable look of a fighter model: every renderer of the model (except the shadow and
// particle renderers) switches to one shared material and back.
class CharacterRenderer : public engine::Component {
public:
    struct MatInfo {
        engine::Ref<engine::RenderComponent> renderer;
        std::shared_ptr<engine::Material> mat;  // the shared material it had when recorded
    };

    // Switches every recorded renderer to the invulnerable material, or back to its own.
    void SetImmortal(bool enable);

    // The invulnerable material every model uses; the match sets it from its own setting.
    // Until then (or after setting none) the content material "fighter_immortal" is used.
    static void SetImmortalMaterial(std::shared_ptr<engine::Material> material);
    static std::shared_ptr<engine::Material> ImmortalMaterial();

    std::vector<MatInfo> matList;

protected:
    void Start() override;

private:
    void Record();
    bool recorded = false;
};
