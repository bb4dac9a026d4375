#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine::ui {

// A tappable widget: a press and release over it, while interactable, calls the click
// listeners in the order they were added.
class Button : public Selectable, public IPointerClickHandler {
public:
    using Callback = std::function<void()>;
    void AddListener(Callback callback) { onClick.push_back(std::move(callback)); }
    void RemoveAllListeners() { onClick.clear(); }
    // Calls the listeners as a tap would (when interactable).
    void Press();
    int clickCount() const { return clicks; }

    void OnPointerClick(PointerEventData& data) override;

    std::vector<Callback> onClick;

private:
    int clicks = 0;
};

}  // namespace engine::ui
