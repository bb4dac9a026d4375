// Random scenes against the world's promises: a controller never ends inside a wall, a moving
// collider never crosses a wall unseen, and contact normals point out of the wall.
#include <random>

#include "PhysicsFixture.h"

namespace engine::testing {
namespace {

class PropertyTest : public PhysicsTest {
protected:
    std::mt19937 rng{12345};
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    std::vector<BoxCollider*> RandomWalls(int count) {
        std::vector<BoxCollider*> walls;
        for (int i = 0; i < count; ++i) {
            Node* w = Wall("W" + std::to_string(i), {Uniform(-10, 10), 1, Uniform(-10, 10)},
                           {Uniform(0.1f, 4), 2, Uniform(0.1f, 4)}, Uniform(0, 360));
            walls.push_back(w->GetComponent<BoxCollider>());
        }
        return walls;
    }
    static float Separation(const physics::WorldShape& s, const std::vector<BoxCollider*>& walls) {
        float worst = 1e9f;
        for (auto* w : walls) worst = std::min(worst, physics::ShapeContact(s, w->ComputeShape()).separation);
        return worst;
    }
};

TEST_F(PropertyTest, ControllersNeverEndInsideWalls) {
    for (int scene = 0; scene < 20; ++scene) {
        World::Reset();
        const auto walls = RandomWalls(12);
        std::vector<CharacterController*> movers;
        for (int i = 0; i < 6; ++i) {
            Node* n = Node::Create("C" + std::to_string(i));
            auto* cc = n->AddComponent<CharacterController>();
            cc->radius = Uniform(0.2f, 0.7f);
            cc->center = {0, 1, 0};
            do {
                n->SetPosition({Uniform(-12, 12), 0, Uniform(-12, 12)});
            } while (Separation(cc->ComputeShape(), walls) < 0.05f);
            movers.push_back(cc);
        }
        for (int frame = 0; frame < 120; ++frame) {
            for (auto* cc : movers) {
                const Vec3 before = cc->node().position();
                const Vec3 move(Uniform(-1.5f, 1.5f), 0, Uniform(-1.5f, 1.5f));
                const float sepBefore = Separation(cc->ComputeShape(), walls);
                cc->Move(move);
                const float sep = Separation(cc->ComputeShape(), walls);
                ASSERT_GE(sep, -1e-3f)
                    << "scene " << scene << " frame " << frame << " from " << before.x << "," << before.z
                    << " by " << move.x << "," << move.z << " from a separation of " << sepBefore;
                for (const auto& hit : cc->hits()) {
                    // The normal points out of the wall, toward where the controller came from.
                    const auto probe = physics::MakeSphere(hit.point + hit.normal * 0.05f, 1e-3f);
                    EXPECT_GT(physics::ShapeContact(probe, hit.collider->ComputeShape()).separation, 0.0f);
                }
            }
            Step();
        }
    }
}

TEST_F(PropertyTest, FastMoversNeverCrossAWallUnseen) {
    int crossings = 0;
    for (int scene = 0; scene < 400; ++scene) {
        World::Reset();
        log.clear();
        Node* w = Wall("Wall", {0, 1, 0}, {Uniform(1, 6), 2, Uniform(0.05f, 0.3f)}, Uniform(0, 360));
        auto* wall = w->GetComponent<BoxCollider>();
        Node* knife = Ball("Knife", {Uniform(-2, 2), 1, Uniform(-2, 2)}, Uniform(0.05f, 0.2f));
        auto* blade = knife->GetComponent<SphereCollider>();
        ContactLog* hits = Listen(knife);
        if (physics::ShapeContact(blade->ComputeShape(), wall->ComputeShape()).separation < 0.05f) continue;
        Step();
        // One step of up to 40 units per second at 30 steps per second, in any direction.
        const Vec3 from = knife->position();
        const Vec3 motion(Uniform(-1.33f, 1.33f), 0, Uniform(-1.33f, 1.33f));
        knife->SetPosition(from + motion);
        Step(1, 1.0f / 30);
        // Did the centre path cross the wall's outline (grown by the knife radius)?
        const auto region = physics::ConfigurationObstacle(blade->ComputeShape(), wall->ComputeShape(),
                                                           Physics::contactOffset);
        float t;
        Vec2 n;
        const bool crossed =
            physics::RayEnter(region, Vec2(from.x, from.z), Vec2(motion.x, motion.z), 1.0f, t, n);
        if (!crossed) continue;
        ++crossings;
        ASSERT_EQ(hits->collisions.size(), 1u) << "scene " << scene;
        const Vec3 normal = hits->collisions[0].GetContact(0).normal;
        EXPECT_LT(glm::dot(normal, motion), 1e-4f) << "scene " << scene;
        EXPECT_NEAR(normal.x, n.x, 1e-3f);
        EXPECT_NEAR(normal.z, n.y, 1e-3f);
    }
    EXPECT_GT(crossings, 40);  // the random scenes really exercise crossings
}

TEST_F(PropertyTest, RayHitsLieOnTheSurfaceFacingTheRay) {
    const auto walls = RandomWalls(30);
    // Fresh walls sit in the moving list; after a few still steps they settle into the still grid,
    // where short rays and long ones are looked up differently.
    for (int steps : {1, 12}) {
        Step(steps);
        for (int i = 0; i < 500; ++i) {
            const Vec3 origin(Uniform(-15, 15), Uniform(0, 3), Uniform(-15, 15));
            const Vec3 dir = glm::normalize(Vec3(Uniform(-1, 1), Uniform(-0.3f, 0.3f), Uniform(-1, 1)));
            const float reach = i % 2 ? 40 : Uniform(0.5f, 4);
            // The nearest wall along the ray, asked of every wall.
            float nearest = reach;
            BoxCollider* expected = nullptr;
            for (auto* w : walls) {
                float t;
                Vec3 n;
                if (physics::RaycastShape(w->ComputeShape(), origin, dir, nearest, t, n) && t <= nearest) {
                    nearest = t;
                    expected = w;
                }
            }
            RaycastHit hit;
            const bool found = Physics::Raycast(origin, dir, reach, ~0, hit);
            ASSERT_EQ(found, expected != nullptr) << "steps " << steps << " ray " << i;
            if (!found) continue;
            EXPECT_NEAR(hit.distance, nearest, 1e-4f);
            EXPECT_LT(glm::dot(hit.normal, dir), 0);
            const float sep =
                physics::ShapeContact(physics::MakeSphere(hit.point, 1e-3f), hit.collider->ComputeShape())
                    .separation;
            EXPECT_NEAR(sep, -1e-3f, 2e-3f);
            // Nothing nearer on the way: the same ray, shortened, sees nothing.
            EXPECT_FALSE(Physics::Raycast(origin, dir, hit.distance - 1e-3f, ~0));
        }
    }
}

}  // namespace
}  // namespace engine::testing
