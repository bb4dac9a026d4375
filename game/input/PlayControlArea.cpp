/*
 * Hands its own presses and releases to the PlayController and attaches itself to it on waking.
 * AttachArea copies the widget references, so the controller then works the sticks directly. The
 * controller is looked up at each call; with none present the event is dropped, and an area that
 * wakes without one is not attached later by this code.
 */
#include "game/input/PlayControlArea.h"

#include "engine/core/ComponentRegistry.h"
#include "game/input/PlayController.h"

namespace {
const engine::Registration<PlayControlArea> registration("PlayControlArea", [](auto& f) {
    f.Field("m_inpul_left", &PlayControlArea::m_inpul_left)
        .Field("m_inpul_Right", &PlayControlArea::m_inpul_Right)
        .Field("ButtonAttack", &PlayControlArea::ButtonAttack)
        .Field("ButtonJump", &PlayControlArea::ButtonJump)
        .Field("leftGuide", &PlayControlArea::leftGuide)
        .Field("rightGuide", &PlayControlArea::rightGuide)
        .Field("rightPadState", &PlayControlArea::rightPadState);
});
}  // namespace

void PlayControlArea::Awake() {
    if (PlayController* controls = PlayController::instance()) controls->AttachArea(*this);
}

void PlayControlArea::OnPointerDown(engine::ui::PointerEventData& data) {
    if (PlayController* controls = PlayController::instance()) controls->OnAreaPointerDown(data);
}

void PlayControlArea::OnPointerUp(engine::ui::PointerEventData& data) {
    if (PlayController* controls = PlayController::instance()) controls->OnAreaPointerUp(data);
}
