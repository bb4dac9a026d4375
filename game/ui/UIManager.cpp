/*
 * Switches the screen between lobby and match and passes bus messages and the back key on to the
 * parts concerned. InitUI sets up the parts and ends in SetMain, the lobby state; InitPlay is its
 * counterpart for a match. Each part is optional and is tested before use. Update sends Escape
 * through GoToBack, and only a key that nothing there has used brings up the quit dialog.
 */
#include "game/ui/UIManager.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/services/Dialog.h"
#include "game/presentation/SoundManager.h"
#include "game/ui/UIMessageProcess.h"

namespace {
// The two callbacks, onExitConfirmed and onGamePlayStart, are not registered here; they are set
// from code.
const engine::Registration<UIManager> registration("UIManager", [](auto& f) {
    f.Field("camera", &UIManager::camera)
        .Field("UI_Global", &UIManager::UI_Global)
        .Field("UI_Main", &UIManager::UI_Main)
        .Field("UI_Play", &UIManager::UI_Play)
        .Field("UI_Popup", &UIManager::UI_Popup)
        .Field("lobbyStage", &UIManager::lobbyStage);
});

// Where the UI lives in the world, away from the arena.
const engine::Vec3 kUIPosition{1000, 0, 0};
}  // namespace

// Bind keeps a Ref to this object, so a message that comes after its end is skipped.
void UIManager::Init() {
    node().SetPosition(kUIPosition);
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->AddListener(OnMessage::Bind(this, &UIManager::ProcessMessage));
    // Made once and reused for every quit dialog.
    engine::Ref<UIManager> self(this);
    // "No" changes nothing. onExitConfirmed is read when the answer comes, so a handler set after
    // Init still counts.
    exitAnswer = [self](bool yes) {
        if (!yes || !self) return;
        if (self->onExitConfirmed)
            self->onExitConfirmed();
        else
            engine::Application::Quit();
    };
}

void UIManager::OnDisable() {
    node().SetPosition(kUIPosition);
}

void UIManager::InitUI() {
    if (UI_Global) UI_Global->InitUI();
    if (UI_Main) UI_Main->SetLobbyCharacter();
    if (UI_Play) UI_Play->InitUI();
    if (UI_Popup) UI_Popup->Init();
    SetMain();
}

// The HUD is switched off before ResetPlayUI clears it, which returns lent bars and damage labels
// to their pools for the next match.
void UIManager::SetMain() {
    if (UI_Main) UI_Main->node().SetActive(true);
    if (UI_Play) UI_Play->node().SetActive(false);
    if (UI_Main) UI_Main->SetMain();
    if (UI_Play) UI_Play->ResetPlayUI();
    if (UI_Global) {
        if (UIGoldGem* gold = UI_Global->GetGoldGem()) gold->SetEnable(true);
        UI_Global->ShowGoldGem(true);
        UI_Global->ShowLvExp(true);
    }
}

// Mirrors SetMain: whatever is shown or enabled there is hidden or disabled here, and the reverse.
void UIManager::InitPlay() {
    if (UI_Main) UI_Main->node().SetActive(false);
    if (UI_Play) UI_Play->node().SetActive(true);
    if (UI_Play) UI_Play->InitPlay();
    if (UI_Global) {
        UI_Global->ShowGoldGem(false);
        UI_Global->ShowLvExp(false);
        if (UIGoldGem* gold = UI_Global->GetGoldGem()) gold->SetEnable(false);
    }
}

// Both screens get the message whether or not they are active, the lobby first.
void UIManager::ProcessMessage(const UIMessage& message) {
    if (UI_Main) UI_Main->ProcessMessage(message);
    if (UI_Play) UI_Play->ProcessMessage(message);
}

// A popup has priority over the match. UIPlay::GoToBack returns true in each case, so the quit
// dialog cannot come up while the HUD is active.
bool UIManager::GoToBack() {
    if (UI_Popup && UI_Popup->ClosePopup(true)) return true;
    // With no popup open during a match, the back key opens or closes the pause panel.
    if (UI_Play && UI_Play->node().activeInHierarchy()) return UI_Play->GoToBack();
    return false;
}

void UIManager::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (!GoToBack()) ShowExitDialog();
}

void UIManager::ShowExitDialog() {
    engine::Dialog::Show(kExitTitle, kExitMessage, "Yes", "No", exitAnswer);
}

// Without a camera the point is returned unchanged, here and in the reverse conversion below.
engine::Vec3 UIManager::GetScreenToWorldPosition(const engine::Vec3& screenPos) const {
    return camera ? camera->ScreenToWorldPoint(screenPos) : screenPos;
}

engine::Vec3 UIManager::GetWorldToScreenPosition(const engine::Vec3& position) const {
    return camera ? camera->WorldToScreenPoint(position) : position;
}

void UIManager::OnGameStart() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
}
