#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"

class CharacterAnimation;
class CharacterRenderer;

// The visual review stage: lines up every fighter and NPC model of the catalogues on the floor,
// plays their clips in turn, fires every pooled effect again and again, blinks one model's
// invulnerable look, spins the thrown-weapon looks and shrinks a battle-area ring.
class ShowcaseDirector : public engine::Component {
public:
    // Designer settings.
    std::vector<engine::TemplateRef> weapons;  // thrown-weapon looks shown behind the models
    engine::TemplateRef battleArea;            // shrinking ring
    engine::TemplateRef gem;
    float spacing = 2.3f;  // between models in a row
    int perRow = 6;
    float clipInterval = 1.4f;    // seconds each clip plays before the next
    float effectInterval = 0.6f;  // between rounds of effects
    float statusTime = 1.8f;      // how long heal, slow and poison stay on a model
    float blinkInterval = 0.12f;  // invulnerable look on the first model
    float ringStartRadius = 9.0f;
    float ringEndRadius = 2.5f;
    float ringShrinkTime = 6.0f;
    engine::Vec3 ringCenter{0, 0, 1};

    int modelCount() const { return static_cast<int>(models.size()); }
    const std::vector<engine::Ref<CharacterAnimation>>& animations() const { return anims; }

protected:
    void Start() override;
    void Update() override;

private:
    void PlaceModels();
    void PlaceProps();
    engine::Routine CycleClips();
    engine::Routine FireEffects();
    engine::Routine Blink();
    engine::Routine ReturnLater(engine::Ref<engine::Node> effect, float seconds);

    std::vector<engine::Ref<engine::Node>> models;
    std::vector<engine::Ref<CharacterAnimation>> anims;
    engine::Ref<engine::Node> ring;
    float ringTime = 0;
    int round = 0;
};
