/*
 * Projects a point above each of the two characters to the screen every frame and passes both
 * results to the play HUD in one call.
 */
#include "game/match/StageTown.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "game/input/PlayCameraController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"

namespace {
const engine::Registration<StageTown> reg("StageTown", [](auto& f) {
    f.Field("healer", &StageTown::healer).Field("abilityHelper", &StageTown::abilityHelper);
});

// Labels float this far above the characters' feet.
constexpr float kLabelHeight = 3;
}  // namespace

void StageTown::Update() {
    // The HUD call places both labels together, so one missing character skips the update for
    // both.
    if (!healer || !abilityHelper) return;
    PlayCameraController* play = PlayCameraController::instance();
    engine::Camera* camera = play ? play->GetCamera() : nullptr;
    UIManager* ui = UIManager::instance();
    UIPlay* hud = ui ? ui->GetPlayUI() : nullptr;
    // Camera and HUD are looked up anew each frame, so the labels start following once both exist.
    if (!camera || !hud) return;
    const engine::Vec3 up(0, kLabelHeight, 0);
    hud->SetTownUIPosition(camera->WorldToScreenPoint(healer->position() + up),
                           camera->WorldToScreenPoint(abilityHelper->position() + up));
}
