#pragma once
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "game/online/BannerManager.h"

// Drives the boot scene: logo and loading bar, the banner list and the terms agreement (both
// must finish, in any order), an optional full-screen banner, then the main scene.
class InitLoading : public engine::Component {
public:
    // Ends the boot scene: logo and bar back on screen, the main scene loads.
    void CloseBanner();

    engine::Ref<BannerManager> bannerManager;
    bool UseGooglePlay = false;
    bool UseGooglePlayDelayed = false;

    // Shared between the boot routine and its callbacks: finished preconditions (2 to go on) and
    // whether a full-screen banner can be shown.
    int step = 0;
    bool bannerReady = false;

    // How far the boot has come, for the loading bar before the tables load.
    static constexpr float kProgressStart = 0.05f;
    static constexpr float kProgressPerStep = 0.15f;
    static constexpr float kProgressMainScene = 0.4f;

    void Start() override;

private:
    engine::Routine Boot();
    BannerManager* Banner();
    bool closed = false;
};
