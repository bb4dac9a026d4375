/*
 * Checks the camera's conversions between world, screen and viewport space, its picking rays, and
 * how cameras are chosen and filtered. Screen points are in pixels and viewport points run from 0
 * to 1, both with y upwards and the distance ahead in z. The tests share the global World and
 * Screen, so the fixture puts both into a known state before each test and resets them afterwards.
 * Most expected values follow from the 1280 by 720 screen set there.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {
// Gives each test one camera on an untouched node, which sits at the origin looking along +z. The
// raw pointers must not be used after World::Reset.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Screen::SetSize(1280, 720);
        node = Node::Create("Camera");
        cam = node->AddComponent<Camera>();
    }
    void TearDown() override {
        World::Reset();
        // The screen size is static and would otherwise leak into later tests.
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }
    void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    Node* node = nullptr;
    Camera* cam = nullptr;
};
}  // namespace

TEST_F(CameraTest, LeftHandedAxesProjectRightUpAndForwardAsSeen) {
    // At the origin looking along +z: +x is to the right, +y up, and z is the distance ahead.
    Vec3 centre = cam->WorldToScreenPoint(Vec3(0, 0, 10));
    ExpectNear(centre, Vec3(640, 360, 10));
    Vec3 right = cam->WorldToScreenPoint(Vec3(1, 0, 10));
    Vec3 up = cam->WorldToScreenPoint(Vec3(0, 1, 10));
    EXPECT_GT(right.x, 640);
    EXPECT_NEAR(right.y, 360, 1e-3);
    EXPECT_GT(up.y, 360);
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(0, 0, -5)).z, 0) << "points behind the camera have negative depth";

    // The edge of a 60-degree vertical view at distance d is d * tan(30) above the centre.
    Vec3 top = cam->WorldToViewportPoint(Vec3(0, 10 * std::tan(glm::radians(30.0f)), 10));
    EXPECT_NEAR(top.y, 1.0f, 1e-4);
}

TEST_F(CameraTest, ScreenAndWorldConversionsRoundTripForTurnedAndOrthographicCameras) {
    node->SetPosition(Vec3(3, 9, -12));
    node->SetEulerAngles(Vec3(35, 20, 0));
    const Vec3 points[] = {{0, 0, 0}, {4, 1, 2}, {-6, 0, 5}, {2, 3, -4}};
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        cam->orthographicSize = 7;
        for (const Vec3& p : points) {
            SCOPED_TRACE(::testing::Message()
                         << "ortho " << ortho << " point " << p.x << "," << p.y << "," << p.z);
            // s.z carries the depth, without which a pixel would stand for a whole line of world
            // points and could not be turned back into p.
            Vec3 s = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(s), p);
            Vec3 v = cam->WorldToViewportPoint(p);
            ExpectNear(cam->ViewportToWorldPoint(v), p);
            // The tolerance is wider because these are pixel values in the hundreds, where float
            // rounding is coarser than in the 0 to 1 viewport range.
            ExpectNear(cam->ViewportToScreenPoint(v), s, 1e-2f);
        }
    }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    cam->orthographic = true;
    cam->orthographicSize = 5;
    EXPECT_NEAR(cam->WorldToViewportPoint(Vec3(0, 5, 3)).y, 1.0f, 1e-5);
    // Half the width is half the height times the aspect: 5 * 1280 / 720 is about 8.89, which
    // lands on the right edge.
    EXPECT_NEAR(cam->WorldToViewportPoint(Vec3(5 * 1280.0f / 720.0f, 0, 3)).x, 1.0f, 1e-5);
    // Distance does not change the size of things.
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(1, 0, 3)).x, cam->WorldToScreenPoint(Vec3(1, 0, 300)).x, 1e-3);
}

TEST_F(CameraTest, ScreenPointToRayHitsWhatIsDrawnAtThatPixel) {
    node->SetPosition(Vec3(0, 10, -8));
    node->SetEulerAngles(Vec3(50, 0, 0));
    const Vec3 target(2.5f, 0, 1.5f);
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        cam->orthographic = ortho;
        Vec3 s = cam->WorldToScreenPoint(target);
        Ray ray = cam->ScreenPointToRay(s);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5);
        // Where the ray meets the floor (y = 0) is the point drawn at that pixel.
        float t = -ray.origin.y / ray.direction.y;
        // t solves origin.y + t * direction.y = 0. The camera is pitched 50 degrees down, so
        // direction.y is not zero and the division holds.
        ExpectNear(ray.GetPoint(t), target);
        // The origin lies on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin - node->position(), node->forward()), cam->nearClipPlane, 1e-3);
    }
}

TEST_F(CameraTest, ConversionsFollowTheConfiguredScreenSizeAndViewportRect) {
    Screen::SetSize(800, 600);
    EXPECT_NEAR(cam->aspect(), 800.0f / 600.0f, 1e-6);
    ExpectNear(cam->WorldToScreenPoint(Vec3(0, 0, 4)), Vec3(400, 300, 4));

    // A camera drawing the right half of the screen has its centre at three quarters.
    cam->rect = Vec4(0.5f, 0, 0.5f, 1);
    EXPECT_FLOAT_EQ(cam->pixelWidth(), 400);
    // The rect starts at pixel 400 and is 400 wide, so its centre is 400 + 200 = 600. Viewport
    // coordinates are relative to the rect, hence 0.5 for the same point below.
    ExpectNear(cam->WorldToScreenPoint(Vec3(0, 0, 4)), Vec3(600, 300, 4));
    ExpectNear(cam->ScreenToViewportPoint(Vec3(600, 300, 4)), Vec3(0.5f, 0.5f, 4));
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheLowestDepthAndAllAreSortedByDepth) {
    cam->depth = 5;
    Node* other = Node::Create("Other");
    auto* low = other->AddComponent<Camera>();
    low->depth = -1;
    // No camera is tagged yet, so depth -1 wins over 5.
    EXPECT_EQ(Camera::main(), low);
    node->SetTag("MainCamera");
    // The tag outranks depth: cam is chosen although its depth is higher.
    EXPECT_EQ(Camera::main(), cam);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], low);
    // Deactivating the node is enough to drop its camera from the list; the component itself
    // stays.
    other->SetActive(false);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    cam->cullingMask = (1 << 5) | (1 << 9);
    EXPECT_TRUE(cam->Draws(5));
    EXPECT_TRUE(cam->Draws(9));
    EXPECT_FALSE(cam->Draws(0));
    // Layers run from 0 to 31. Shifting a 32-bit value by -1 or 32 is undefined, so Draws has to
    // reject these before testing a bit.
    EXPECT_FALSE(cam->Draws(-1));
    EXPECT_FALSE(cam->Draws(32));
}
