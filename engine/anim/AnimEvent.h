#pragma once
#include <string>
#include <string_view>

namespace engine {

class AnimationClip;

// A named moment of a clip ("OnAnimThrow", "OnAnimEnd"). The name is turned into a small id
// once, when the clip loads; receivers compare ids, never strings, on the hot path.
struct AnimEvent {
    int id = 0;
    const std::string* name = nullptr;  // interned; lives as long as the process
    float time = 0;                     // seconds from the clip's start
    const AnimationClip* clip = nullptr;

    // The id of NAME, the same for every clip and every call ("" is 0).
    static int Id(std::string_view name);
    static const std::string& NameOf(int id);
};

// Implemented by components that react to the clip events of the Animation on their node:
//   static const int kThrow = engine::AnimEvent::Id("OnAnimThrow");
//   void OnAnimEvent(const engine::AnimEvent& e) override { if (e.id == kThrow) Throw(); }
class AnimEventReceiver {
public:
    virtual ~AnimEventReceiver() = default;
    virtual void OnAnimEvent(const AnimEvent& event) = 0;
};

}  // namespace engine
