#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/core/SceneSingleton.h"
#include "game/data/TableTypes.h"

// Drives the main scene: the start-up sequence (profile, services, tables, then the lobby), the
// way into a match and back to the lobby, login-day fighter unlocks and quitting.
class GameManager : public SceneSingleton<GameManager> {
public:
    LanguageType GetLanguageType() const;
    void SetDayNewLogin() { isDayNewLogin = true; }
    void SetVictory() { isVictory = true; }
    void SetGamePause(bool pause) { gamePause = pause; }
    bool IstGamePause() const { return gamePause; }

    // Starts stage SELECTSTAGENO at its first step.
    void GamePlayStart(int selectStageNo);
    // The player left a match: the lobby comes back.
    virtual void GameEnd();
    // Rebuilds the user interface.
    void ReLoadGame();
    // Quits after a short delay (the back key's exit confirmation).
    void ApplicationExit();
    // Grants the fighters whose login-day condition is met, then presents them one by one.
    void CheckUnlockCharacter();
    void ShowUnlockCharacter(std::vector<int> list);
    void ReserveNotificationMessage() {}
    // Tells the player, each once, what happened to the stored profile: it could not be read and
    // a new one was started, or an earlier kept one restored (the damaged text is kept aside), or
    // progress is not being saved. Runs after the lobby first appears, and whenever a new notice
    // waits after that.
    void ShowProfileNotices();

    bool Development = true;
    bool isVictory = false;
    bool isDayNewLogin = false;
    bool gamePause = false;
    // Seconds after the scene's first update before the start-up sequence runs.
    float startDelay = 0.1f;
    // Language-table texts of the profile notices.
    static constexpr int kDamagedProfileWordCode = 22;
    static constexpr int kRestoredProfileWordCode = 23;
    static constexpr int kProfileNotSavedWordCode = 24;

    // True once the lobby has been built for the first time.
    bool IsLoaded() const { return loaded; }

    void Start() override;
    void OnApplicationPause(bool paused) override;

protected:
    // Loads the tables one per frame, so the loading bar shows how far they have come.
    virtual engine::Routine LoadTables(std::function<void()> finish);
    void GameLoad();
    void OnTablesLoaded();

private:
    engine::Routine StartUp();
    engine::Routine BackToLobby();
    engine::Routine ExitAfterDelay();

    bool loaded = false;
};
