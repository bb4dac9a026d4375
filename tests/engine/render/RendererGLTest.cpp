// Renderer tests that need a real GL context: they open a hidden window (run under Xvfb by the
// render_gl test) and read back what was drawn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Gfx.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {
// The fixed pixel positions in the tests assume this size: x = 50 and x = 200 in the scissor test,
// or kW * 3 / 4 = 240 in the viewport test, have to fall inside the window.
constexpr int kW = 320, kH = 180;

// Returned by reference so that SetUp can fill it in. The static keeps one window, and with it one
// GL context, for the whole run instead of opening one per test.
std::unique_ptr<Window>& SharedWindow() {
    static std::unique_ptr<Window> w;
    return w;
}

class RendererGLTest : public ::testing::Test {
protected:
    // Both GTEST_SKIP and a failed ASSERT return from here, and the test body then does not run.
    // After a failed Window::Open the pointer is still null, so the next test tries to open the
    // window again.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        if (!SharedWindow()) {
            std::string error;
            Window::Options o;
            o.width = kW;
            o.height = kH;
            o.hidden = true;
            o.resizable = false;
            SharedWindow() = Window::Open(o, error);
            ASSERT_NE(SharedWindow(), nullptr) << error;
        }
        // The window is shared between tests but the scene must not be: a camera or box left over
        // from an earlier test would be drawn into this one's pixels.
        World::Reset();
    }
    void TearDown() override { World::Reset(); }

    // The solid blue background is what a pixel reads when nothing was drawn over it, so tests use
    // {0, 0, 1, 1} to mean "empty here".
    Camera* MakeCamera(Vec3 pos, Vec3 euler) {
        Node* n = Node::Create("Camera");
        n->SetPosition(pos);
        n->SetEulerAngles(euler);
        auto* c = n->AddComponent<Camera>();
        c->clearFlags = Camera::ClearFlags::SolidColor;
        c->backgroundColor = {0, 0, 1, 1};
        return c;
    }
    // Gives each renderer a material of its own, so changing one object cannot affect another
    // unless the test assigns a common material. With the Unlit shader the drawn colour is exactly
    // COLOR, which allows EXPECT_EQ on pixels.
    MeshRenderer* Make(const char* mesh, Vec3 pos, Vec3 scale, Color color, Material::Shader shader) {
        Node* n = Node::Create(mesh);
        n->SetPosition(pos);
        n->SetLocalScale(scale);
        auto* r = n->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Find(mesh);
        r->sharedMaterial = std::make_shared<Material>();
        r->sharedMaterial->color = color;
        r->sharedMaterial->shader = shader;
        return r;
    }
    // Renders a frame and returns the pixel at (X, Y) from the bottom-left.
    Color Render(int x, int y) {
        Renderer::RenderFrame();
        return Pixel(x, y);
    }
    // Reads back the frame already drawn and does not render, so one frame can be sampled at
    // several points.
    Color Pixel(int x, int y) {
        std::vector<uint8_t> px;
        EXPECT_TRUE(Gfx::ReadPixels({x, y, 1, 1}, px));
        return Color::FromBytes(px[0], px[1], px[2], px[3]);
    }
};
}  // namespace

TEST_F(RendererGLTest, ThingsAppearWhereTheCameraProjectsThem) {
    Camera* cam = MakeCamera(Vec3(0, 0, -10), Vec3(0));
    // A red box to the right of the view axis, a green one above it.
    Make("primitive:box", Vec3(3, 0, 0), Vec3(1), {1, 0, 0, 1}, Material::Shader::Unlit);
    Make("primitive:box", Vec3(0, 2, 0), Vec3(1), {0, 1, 0, 1}, Material::Shader::Unlit);
    Renderer::RenderFrame();
    // The camera's own projection picks the sample points, so the test fails if its arithmetic and
    // the drawn picture disagree.
    Vec3 red = cam->WorldToScreenPoint(Vec3(3, 0, 0)), green = cam->WorldToScreenPoint(Vec3(0, 2, 0));
    // Pins down the direction as well: a projection mirrored in both the arithmetic and the
    // drawing would still find the red box, but left of the middle (160).
    EXPECT_GT(red.x, kW / 2);
    EXPECT_EQ(Pixel(static_cast<int>(red.x), static_cast<int>(red.y)), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Pixel(static_cast<int>(green.x), static_cast<int>(green.y)), (Color{0, 1, 0, 1}));
    EXPECT_EQ(Pixel(5, 5), (Color{0, 0, 1, 1})) << "the background colour";
}

TEST_F(RendererGLTest, CullingMaskDepthOrderAndViewportRect) {
    Camera* cam = MakeCamera(Vec3(0, 0, -10), Vec3(0));
    MeshRenderer* box = Make("primitive:box", Vec3(0), Vec3(2), {1, 0, 0, 1}, Material::Shader::Unlit);
    box->node().SetLayer(9);
    // Clears bit 9 and leaves the other bits set, so only the box's layer is hidden from this
    // camera.
    cam->cullingMask = ~(1 << 9);
    EXPECT_EQ(Render(kW / 2, kH / 2), (Color{0, 0, 1, 1})) << "layer 9 is not drawn";

    // A second camera with a higher depth draws layer 9 over the left half only.
    Camera* overlay = MakeCamera(Vec3(0, 0, -10), Vec3(0));
    overlay->depth = 1;
    overlay->cullingMask = 1 << 9;
    // Clearing depth only leaves the colours that the first camera drew, as an overlay needs.
    overlay->clearFlags = Camera::ClearFlags::Depth;
    overlay->rect = Vec4(0, 0, 0.5f, 1);
    Renderer::RenderFrame();
    // The overlay's viewport is 160 pixels wide, so the box on its view axis lands near x = 80
    // rather than at the window's middle.
    Vec3 p = overlay->WorldToScreenPoint(Vec3(0));
    EXPECT_LT(p.x, kW / 2);
    EXPECT_EQ(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Pixel(kW * 3 / 4, kH / 2), (Color{0, 0, 1, 1}));
}

TEST_F(RendererGLTest, ManyRenderersOfOneMeshAndMaterialDrawInOneCall) {
    MakeCamera(Vec3(0, 30, -30), Vec3(45, 0, 0));
    auto shared = std::make_shared<Material>();
    for (int i = 0; i < 200; ++i) {
        // Lays out a grid of 20 columns by 10 rows, x from -10 to 9 and z from -5 to 4; i = 45
        // gives x = 5 - 10 = -5 and z = 2 - 5 = -3. All of it must be in view for the instance
        // count to reach 200.
        MeshRenderer* r =
            Make("primitive:sphere", Vec3(i % 20 - 10, 0, i / 20 - 5), Vec3(0.5f), {}, Material::Shader::Lit);
        r->sharedMaterial = shared;
        r->castShadows = false;
    }
    Renderer::RenderFrame();
    const RenderStats few = RenderStats::Frame();
    EXPECT_EQ(few.instances, 200);
    EXPECT_EQ(few.drawCalls, 1) << "one instanced draw (no sky, no shadows, no overlays)";

    // Per-renderer colours through their own materials do not break the batch.
    for (int i = 0; i < 10; ++i) {
        // Calling material() moves these ten renderers off the shared material onto copies. The
        // draw count must stay at 1 all the same, so a differing colour has to travel with the
        // instance and not split the batch.
        auto* r = World::Get().FindObjectsOfType<MeshRenderer>()[static_cast<size_t>(i)];
        r->material().color = {1, 0, 0, 1};
    }
    Renderer::RenderFrame();
    EXPECT_EQ(RenderStats::Frame().drawCalls, 1);
}

TEST_F(RendererGLTest, TheSunCastsASoftShadowOnTheFloor) {
    // Looking straight down without perspective, so the box hides only its own footprint.
    Camera* cam = MakeCamera(Vec3(0, 12, 0), Vec3(90, 0, 0));
    cam->orthographic = true;
    cam->orthographicSize = 6;
    Node* sun = Node::Create("Sun");
    sun->SetEulerAngles(Vec3(60, 90, 0));  // 60 degrees down, shining towards +x
    auto* light = sun->AddComponent<Light>();
    light->shadowStrength = 1;
    light->shadowDistance = 20;
    // Centred at -0.05 and 0.1 thick, so the floor's top is at y = 0, the height of the points
    // sampled below.
    Make("primitive:box", Vec3(0, -0.05f, 0), Vec3(20, 0.1f, 20), {1, 1, 1, 1}, Material::Shader::Lit);
    // A box floating from y = 1.25 to 2.75 over x = 2.25..3.75: its shadow falls on x = 3.0..5.3.
    Make("primitive:box", Vec3(3, 2, 0), Vec3(1.5f), {1, 1, 1, 1}, Material::Shader::Lit);
    Renderer::RenderFrame();
    Vec3 open = cam->WorldToScreenPoint(Vec3(-3, 0, 0));
    // At 60 degrees the shadow shifts by height / 1.73: the near edge is 2.25 + 0.72 = 3.0, the
    // far edge 3.75 + 1.59 = 5.3. x = 4.6 lies inside that range and also past the box's side at
    // 3.75, so the camera sees floor there and not the box.
    Vec3 shaded = cam->WorldToScreenPoint(Vec3(4.6f, 0, 0));
    Color lit = Pixel(static_cast<int>(open.x), static_cast<int>(open.y));
    Color dark = Pixel(static_cast<int>(shaded.x), static_cast<int>(shaded.y));
    EXPECT_GT(lit.r, 0.5f);
    // Compared with the lit floor instead of a fixed value, so the test does not depend on the
    // exact brightness of the light.
    EXPECT_LT(dark.r, lit.r * 0.75f) << "the floor beside the box is in its shadow";

    // The same point must now match the open floor, which proves that the shadow caused the
    // darkening.
    light->shadows = Light::Shadows::None;
    Renderer::RenderFrame();
    EXPECT_NEAR(Pixel(static_cast<int>(shaded.x), static_cast<int>(shaded.y)).r, lit.r, 0.02f);
}

TEST_F(RendererGLTest, CameraPassHooksDrawOverlaysInsideEachViewportWithScissor) {
    Camera* cam = MakeCamera(Vec3(0, 0, -10), Vec3(0));
    int calls = 0;
    // The lambda captures this test's locals by reference, so the hook has to be removed by its id
    // before the test returns.
    int id = Renderer::AddCameraPassHook([&](Camera& c, const Mat4&) {
        ++calls;
        EXPECT_EQ(&c, cam);
        // A white quad over the whole viewport in pixel space, clipped to the left 100 pixels.
        QuadBatch& b = Gfx::Quads();
        PixelRect vp = Gfx::Viewport();
        // One unit is one pixel with the origin at the bottom-left, so a quad of the viewport's
        // size covers all of it.
        b.Begin(glm::ortho(0.0f, static_cast<float>(vp.width), 0.0f, static_cast<float>(vp.height)));
        b.SetScissor({0, 0, 100, kH});
        b.Draw(nullptr, Mat4(1), Vec4(0, 0, vp.width, vp.height));
        b.End();
    });
    Renderer::RenderFrame();
    Renderer::RemoveCameraPassHook(id);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Pixel(50, kH / 2), (Color{1, 1, 1, 1}));
    // The quad itself reaches x = 200, so blue here can only come from the scissor.
    EXPECT_EQ(Pixel(200, kH / 2), (Color{0, 0, 1, 1})) << "outside the scissor";
    Renderer::RenderFrame();
    EXPECT_EQ(calls, 1) << "removed hooks are not called";
}
