// Template JSON of any shape, built into a node tree with every component type the game
// registers (the whole game is linked), so the real field loaders read the fields. The tree is
// built under an inactive holder, as scenes are, so no component wakes: this is about reading
// the designer's data. Nested "template" members name the shipped templates.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

namespace {
engine::Node* Holder() {
    static engine::Node* holder = [] {
        engine::Log::SetEcho(false);
        engine::Content::SetRoot(ARENA_SOURCE_DIR "/content");
        engine::Layers::LoadFile("config/layers.json");
        engine::Node* n = engine::Node::Create("__fuzz__");
        n->SetActive(false);
        engine::DontDestroyOnLoad(n);
        return n;
    }();
    return holder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Node* holder = Holder();
    engine::Json j = engine::Json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    std::vector<std::string> errors;
    engine::Node* root = engine::Templates::Build(j, holder, "templates/Fuzz.json", errors);
    // Either a tree and no complaint, or no tree and every complaint names the file.
    if ((root != nullptr) == !errors.empty()) std::abort();
    for (const std::string& e : errors)
        if (e.rfind("templates/Fuzz.json: ", 0) != 0) std::abort();
    if (root) {
        if (root->parent() != holder || root->activeInHierarchy()) std::abort();
        engine::DestroyImmediate(root);
    }
    if (holder->childCount() != 0) std::abort();
    // Destroyed nodes are freed at the end of a frame; end one, so an input leaves nothing behind.
    engine::World::Get().Step(0);
    return 0;
}
