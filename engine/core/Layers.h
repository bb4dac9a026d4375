#pragma once
#include <initializer_list>
#include <string>

namespace engine {

// Named layers as bits (0..31), for rendering masks and the collision world.
class Layers {
public:
    static int NameToLayer(const std::string& name);  // -1 when unknown
    static std::string LayerToName(int layer);
    static void Define(int layer, const std::string& name);
    static int GetMask(std::initializer_list<const char*> names);
    static int GetMask(const std::string& name) { return GetMask({name.c_str()}); }
    // Reads {"layers": {"Wall": 8, ...}} from a content file; false when unreadable.
    static bool LoadFile(const std::string& relativePath);
    static constexpr int All = ~0;
};

}  // namespace engine
