/*
 * Keeps one process-wide table of 32 layer names, where the index is the layer's bit number. Some
 * slots start out named, and LoadFile adds or renames others through Define. Look-ups and masks
 * read the table as it stands, so masks built by name need the file loaded first.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(const std::string& name) {
    auto& n = Names();
    // Unnamed slots hold an empty string, so without the empty check an empty name would match the
    // first free slot, 3.
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return "";
    return Names()[static_cast<size_t>(layer)];
}

void Layers::Define(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = name;
}

int Layers::GetMask(std::initializer_list<const char*> names) {
    int mask = 0;
    for (const char* n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit, as shifting by -1 would be undefined. Water (4) and UI (5)
        // give 16 | 32 = 48.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

bool Layers::LoadFile(const std::string& relativePath) {
    auto text = Content::ReadText(relativePath);
    if (!text) return false;
    // The last argument turns parse exceptions off; malformed text yields a discarded value,
    // tested below.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.contains("layers") || !j["layers"].is_object()) {
        Log::Error(relativePath + ": expected {\"layers\": {name: number}}");
        return false;
    }
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it)
        if (it.value().is_number_integer()) Define(it.value().get<int>(), it.key());
    return true;
}

}  // namespace engine
