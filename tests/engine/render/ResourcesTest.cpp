/*
 * Exercises textures, sprites, materials and the templates that refer to them, using files written
 * to a temporary content folder and then looked up by name. Lookups are cached and shared, so the
 * fixture clears the world and both caches around each test. Failed lookups are expected to return
 * null and leave a message in the log, which the tests read through LogCapture. The last test
 * covers how enabling, activating and destroying a renderer changes the list in
 * RenderComponent::All().
 */
#include <gtest/gtest.h>

#include "../../support/TempContent.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        // Materials are cached by name, and two tests write different contents to gem_green.json;
        // without this the second could be handed the first one's material.
        Material::ClearCache();
        Texture2D::ClearCache();
    }
    void TearDown() override {
        World::Reset();
        Material::ClearCache();
        Texture2D::ClearCache();
    }
    // A member of the fixture, which gtest builds anew for each test: the folder exists before
    // SetUp runs and goes away after TearDown.
    TempContent content;
};

// Returns w * h opaque RGBA pixels with no padding between rows, so a 3x3 block is 36 bytes.
std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    return px;
}
}  // namespace

TEST_F(ResourcesTest, TextureUpdatesAreClippedToTheTexture) {
    auto tex = Texture2D::Create(4, 4);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetPixel(1, 1), (Color{0, 0, 0, 0}));
    auto red = Solid(3, 3, 255, 0, 0);
    // A 3x3 block at (2, 2) only partly overlaps the 4x4 texture.
    EXPECT_TRUE(tex->Update(2, 2, 3, 3, red.data()));
    EXPECT_EQ(tex->GetPixel(3, 3), Color::FromBytes(255, 0, 0));
    EXPECT_EQ(tex->GetPixel(2, 2), Color::FromBytes(255, 0, 0));
    // Column 1 is just left of the block, so it must still be transparent.
    EXPECT_EQ(tex->GetPixel(1, 2).a, 0.0f);
    EXPECT_FALSE(tex->Update(5, 0, 3, 3, red.data())) << "entirely outside";
    // -3 + 3 = 0: the block ends right before column 0, the nearest position on that side with no
    // overlap.
    EXPECT_FALSE(tex->Update(-3, 0, 3, 3, red.data()));

    // A stride lets one row of a larger picture be copied.
    std::vector<uint8_t> wide = Solid(8, 2, 0, 0, 255);
    // Rows of the wide picture are 32 bytes apart. The marker 77 tells whether the stride was
    // used: rows taken as packed 2-pixel ones would start the second at byte 8 and read 0 for red.
    wide[8 * 4 + 0] = 77;  // first pixel of the second row
    EXPECT_TRUE(tex->Update(0, 0, 2, 2, wide.data(), 8 * 4));
    EXPECT_EQ(tex->GetPixel(0, 1), Color::FromBytes(77, 0, 255));

    // Replace changes the size of the existing object from 4x4 to 2x1. The temporary pixel buffer
    // lives until the end of this statement, so it is valid throughout the call.
    tex->Replace(2, 1, Solid(2, 1, 0, 255, 0).data());
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->GetPixel(1, 0), Color::FromBytes(0, 255, 0));
    EXPECT_EQ(Texture2D::Create(0, 4), nullptr);
}

TEST_F(ResourcesTest, TexturesLoadFromPngsInTheContentFolderAndSpritesCutThem) {
    auto px = Solid(8, 4, 10, 20, 30);
    std::string error;
    ASSERT_TRUE(WritePng((content.dir / "textures/crate.png").string(), 8, 4, px.data(), error)) << error;
    auto tex = Texture2D::Find("crate");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->GetPixel(7, 3), Color::FromBytes(10, 20, 30));
    EXPECT_EQ(Texture2D::Find("crate"), tex) << "cached by name";

    // The rect is in pixels: x = 2, y = 0, 4 wide and 2 high in an 8x4 texture. That gives u from
    // 2/8 = 0.25 to 6/8 = 0.75 and v from 0 to 2/4 = 0.5. The uv vector holds left, bottom, right,
    // top. Four pixels becoming 0.04 units means 100 pixels to the unit.
    auto sprite = Sprite::FromTexture(tex, 2, 0, 4, 2);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->uv.x, 0.25f);
    EXPECT_FLOAT_EQ(sprite->uv.z, 0.75f);
    EXPECT_FLOAT_EQ(sprite->uv.w, 0.0f) << "the top of the rect is the texture's top row";
    EXPECT_FLOAT_EQ(sprite->uv.y, 0.5f);
    EXPECT_FLOAT_EQ(sprite->worldSize().x, 0.04f);

    LogCapture log;
    EXPECT_EQ(Texture2D::Find("missing"), nullptr);
    EXPECT_TRUE(log.Contains("texture 'missing'"));
    EXPECT_EQ(Texture2D::Find("../outside"), nullptr);
    // Builtin names need no file; this content folder holds only crate.png.
    EXPECT_NE(Texture2D::Find("builtin:checker"), nullptr);
}

TEST_F(ResourcesTest, MaterialFilesAreParsedAndMistakesNameTheFileAndMember) {
    content.Write("materials/gem_green.json", R"({"color": "#33CC66", "shader": "unlit", "tiling": [2, 3]})");
    auto m = Material::Find("gem_green");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, Material::Shader::Unlit);
    // CC is 204, and 204 / 255 = 0.8.
    EXPECT_NEAR(m->color.g, 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(m->tiling.y, 3);
    EXPECT_EQ(Material::Find("gem_green"), m) << "shared";

    struct Bad {
        const char* json;
        const char* message;
    };
    // Where the JSON parses, the message starts with the member at fault. The last two fail while
    // parsing, before any member can be checked.
    const Bad cases[] = {
        {R"({"colour": "#FFFFFF"})", "colour: unknown member"},
        {R"({"shader": "shiny"})", "shader: expected"},
        {R"({"texture": "nope"})", "texture: no texture 'nope'"},
        {R"({"color": "red"})", "color:"},
        {R"(not json)", "not JSON"},
        {R"({"color": [1e400, 0, 0, 1]})", "not JSON"},  // past a double: an error, not a crash
    };
    // Gives every case its own file, bad0 to bad5, so no lookup can be answered by what an earlier
    // case left in the cache.
    int i = 0;
    for (const Bad& b : cases) {
        std::string name = "bad" + std::to_string(i++);
        content.Write("materials/" + name + ".json", b.json);
        LogCapture log;
        EXPECT_EQ(Material::Find(name), nullptr) << b.json;
        EXPECT_TRUE(log.Contains("materials/" + name + ".json")) << b.json;
        EXPECT_TRUE(log.Contains(b.message)) << b.json;
    }
    LogCapture log;
    EXPECT_EQ(Material::Find("absent"), nullptr);
    EXPECT_TRUE(log.Contains("materials/absent.json: missing"));
}

TEST_F(ResourcesTest, TemplatesNameMeshesAndMaterialsAndOwnMaterialsStayLocal) {
    content.Write("materials/gem_green.json", R"({"color": "#33CC66"})");
    content.Write("templates/Gem.json", R"({
      "name": "Gem", "layer": 0,
      "components": [ { "MeshRenderer": { "mesh": "primitive:sphere", "material": "gem_green",
                                          "castShadows": false, "sortingOrder": 3 } } ],
      "children": [ { "name": "Glow", "components": [ { "SpriteRenderer": { "sprite": "builtin:particle",
                                                        "enabled": false, "billboard": true } } ] } ]
    })");
    Node* a = Instantiate("Gem");
    Node* b = Instantiate("Gem");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    // Compares pointers: the template must use the same mesh object that a lookup by name returns,
    // not a second copy.
    EXPECT_EQ(ra->mesh, Mesh::Find("primitive:sphere"));
    EXPECT_EQ(ra->sharedMaterial, rb->sharedMaterial);
    EXPECT_FALSE(ra->castShadows);
    EXPECT_EQ(ra->sortingOrder, 3);
    auto* glow = a->Find("Glow")->GetComponent<SpriteRenderer>();
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->enabled());
    EXPECT_TRUE(glow->billboard);

    // A renderer's own material is a copy: the other gem keeps its colour.
    ra->material().color = {1, 0, 0, 1};
    EXPECT_NE(ra->sharedMaterial, rb->sharedMaterial);
    // Still the 0.8 green from the file, so the red went only into the first gem's copy.
    EXPECT_NEAR(rb->sharedMaterial->color.g, 0.8f, 1e-6);
    // Setting a shared material again (the immortal look and back) replaces the copy.
    ra->sharedMaterial = rb->sharedMaterial;
    EXPECT_EQ(ra->sharedMaterial, rb->sharedMaterial);

    content.Write("templates/Broken.json", R"({
      "components": [ { "MeshRenderer": { "mesh": "primitive:sphere", "material": "gem_red" } } ] })");
    LogCapture log;
    // One unknown material makes the whole template fail, so the caller gets null and not a node
    // with a part lacking.
    EXPECT_EQ(Instantiate("Broken"), nullptr);
    // The log gives the path inside the JSON, here the material of the first component, so the
    // mistake can be found in a large template.
    EXPECT_TRUE(log.Contains("/components/0/MeshRenderer/material: no material 'gem_red'"));
}

TEST_F(ResourcesTest, EnabledRenderersOfActiveNodesAreTheRenderersWorkingList) {
    Node* n = Node::Create("Thing");
    auto* r = n->AddComponent<MeshRenderer>();
    // Looks only for the address and never reads through r, because the last check runs after the
    // component has been destroyed with its node.
    auto has = [&] {
        const auto& all = RenderComponent::All();
        return std::find(all.begin(), all.end(), r) != all.end();
    };
    EXPECT_TRUE(has());
    r->SetEnabled(false);
    EXPECT_FALSE(has());
    // Enabled again before the node is switched off, so that only the node's state can explain the
    // renderer leaving the list.
    r->SetEnabled(true);
    n->SetActive(false);
    EXPECT_FALSE(has());
    n->SetActive(true);
    EXPECT_TRUE(has());
    DestroyImmediate(n);
    EXPECT_FALSE(has());
}
