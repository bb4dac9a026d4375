#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIMessage.h"
#include "game/ui/UIPlay.h"
#include "game/ui/UIPopupManager.h"

// The root of everything on screen outside the arena: the header, the lobby, the match HUD and
// the popup layer. Switches between lobby and match, and turns the back key (Escape) into
// closing the top popup or, with none open, an offer to quit.
class UIManager : public SceneSingleton<UIManager> {
public:
    engine::Camera* GetCamera() const { return camera.get(); }
    UIGlobal* GetGlobalUI() const { return UI_Global.get(); }
    UIMain* GetMainUI() const { return UI_Main.get(); }
    UIPlay* GetPlayUI() const { return UI_Play.get(); }
    UIPopupManager* GetPopup() const { return UI_Popup.get(); }

    void InitUI();
    void SetMain();
    void InitPlay();
    void ProcessMessage(const UIMessage& message);
    bool GoToBack();
    engine::Vec3 GetScreenToWorldPosition(const engine::Vec3& screenPos) const;
    engine::Vec3 GetWorldToScreenPosition(const engine::Vec3& position) const;
    void OnGameStart();
    void OnPlayStart() {}

    static constexpr const char* kExitTitle = "Exit?";
    static constexpr const char* kExitMessage = "Do you wants exit game?";

    engine::Ref<engine::Camera> camera;
    engine::Ref<UIGlobal> UI_Global;
    engine::Ref<UIMain> UI_Main;
    engine::Ref<UIPlay> UI_Play;
    engine::Ref<UIPopupManager> UI_Popup;
    engine::Ref<engine::Node> lobbyStage;

    // What the quit dialog's "Yes" does: the application flow sets its delayed exit here; with
    // none set, the game quits at once.
    std::function<void()> onExitConfirmed;
    // Starts a stage run at its first step: the application flow sets it, as it sets the exit.
    std::function<void(int selectStageNo)> onGamePlayStart;

    void Update() override;
    void OnDisable() override;

protected:
    void Init() override;

private:
    void ShowExitDialog();
    std::function<void(bool)> exitAnswer;
};
