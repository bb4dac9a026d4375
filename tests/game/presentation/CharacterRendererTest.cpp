/*
 * Checks that a model can be switched to the immortal material and back without losing its own.
 * The fixture gives body, head, shadow and particles a material each and then adds a
 * CharacterRenderer to the model's root. The tests flip SetImmortal before and after the first
 * world step and compare material pointers, so a look-alike copy would not pass.
 */
#include "game/presentation/CharacterRenderer.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/FreshGame.h"

namespace {

std::shared_ptr<engine::Material> Mat(const char* name) {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    return m;
}

class CharacterRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        immortal = Mat("immortal");
        // The material belongs to the class, not to one component, so it outlives the model.
        // TearDown clears it to keep it from reaching the next test.
        CharacterRenderer::SetImmortalMaterial(immortal);
        model = engine::Node::Create("Model");
        body = model->CreateChild("Body")->AddComponent<engine::MeshRenderer>();
        body->sharedMaterial = skin;
        // The head hangs under the body and not directly under the model, so a search of direct
        // children alone would miss it.
        head = body->node().CreateChild("Head")->AddComponent<engine::MeshRenderer>();
        head->sharedMaterial = hair;
        shadow = model->CreateChild("Shadow")->AddComponent<engine::MeshRenderer>();
        shadow->sharedMaterial = shade;
        sparks = model->CreateChild("Sparks")->AddComponent<engine::ParticleSystem>();
        sparks->sharedMaterial = glow;
        look = model->AddComponent<CharacterRenderer>();
    }
    void TearDown() override { CharacterRenderer::SetImmortalMaterial(nullptr); }

    FreshGame fresh;

    std::shared_ptr<engine::Material> immortal, skin = Mat("skin"), hair = Mat("hair"), shade = Mat("shade"),
                                                glow = Mat("glow");
    engine::Node* model = nullptr;
    engine::MeshRenderer *body = nullptr, *head = nullptr, *shadow = nullptr;
    engine::ParticleSystem* sparks = nullptr;
    CharacterRenderer* look = nullptr;
};

TEST_F(CharacterRendererTest, ImmortalLookSparesTheShadowAndParticlesAndRestoresEachMaterial) {
    engine::World::Get().Step(1.0f / 60);  // first update records the renderers
    // Body and head are recorded; the shadow and the particle system are left out, which is why
    // they keep their materials below.
    EXPECT_EQ(look->matList.size(), 2u);

    look->SetImmortal(true);
    EXPECT_EQ(body->sharedMaterial, immortal);
    EXPECT_EQ(head->sharedMaterial, immortal);
    EXPECT_EQ(shadow->sharedMaterial, shade);
    EXPECT_EQ(sparks->sharedMaterial, glow);

    look->SetImmortal(false);
    EXPECT_EQ(body->sharedMaterial, skin);
    EXPECT_EQ(head->sharedMaterial, hair);
    // Blinking many times never loses the model's own look.
    for (int i = 0; i < 5; ++i) {
        look->SetImmortal(true);
        // The second call finds the immortal material already in place. If it were recorded as the
        // model's own, the next SetImmortal(false) would put it back instead of the skin.
        look->SetImmortal(true);
        look->SetImmortal(false);
    }
    EXPECT_EQ(body->sharedMaterial, skin);
}

TEST_F(CharacterRendererTest, InvulnerableBeforeTheFirstUpdateStillSwitches) {
    look->SetImmortal(true);  // the model appeared this frame
    EXPECT_EQ(body->sharedMaterial, immortal);
    // The first update now comes while the immortal look is on, and must not take that material
    // for the original.
    engine::World::Get().Step(1.0f / 60);
    look->SetImmortal(false);
    EXPECT_EQ(body->sharedMaterial, skin);
}

}  // namespace
