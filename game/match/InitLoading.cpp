/*
 * Runs the boot as one routine that waits for two preconditions, the banner list's answer and the
 * terms agreement. Each adds one to step, from a callback or directly, and the routine polls that
 * count, so the order they finish in does not matter. CloseBanner is where the main scene gets
 * loaded: the full banner's callback calls it, or the routine itself when there is no banner to
 * show.
 */
#include "game/match/InitLoading.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextFormat.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"

namespace {
constexpr const char* kAgreementKey = "AgreementCheck";
constexpr int kMainSceneIndex = 1;
}  // namespace

BannerManager* InitLoading::Banner() {
    if (BannerManager* b = bannerManager.get()) return b;
    return BannerManager::instance();
}

void InitLoading::Start() {
    StartRoutine(Boot());
}

engine::Routine InitLoading::Boot() {
    step = 0;
    bannerReady = false;
    // The callbacks may run after this component is gone, so they hold a reference they can test
    // instead of a bare pointer.
    engine::Ref<InitLoading> self(this);
    // The bar goes from 0.05 to 0.20 after one precondition and 0.35 after both; CloseBanner then
    // sets 0.4.
    auto progress = [self] {
        if (!self) return;
        if (BannerManager* b = self->Banner())
            b->SetLoadingProgress(kProgressStart + kProgressPerStep * static_cast<float>(self->step));
    };
    if (BannerManager* banner = Banner()) {
        banner->ShowLogo(true);
        banner->ShowLoadingBar(true);
        banner->SetLoadingProgress(kProgressStart);
        banner->LoadBanner([self, progress](bool ready) {
            if (!self) return;
            // An answer of not ready also counts as finished; only bannerReady keeps the
            // difference.
            self->bannerReady = ready;
            ++self->step;
            progress();
        });
    } else {
        engine::Log::Error("InitLoading: no banner manager in the boot scene");
        // No callback will come without a manager, so the step is counted here; otherwise the wait
        // below would not end.
        ++step;
    }

    co_await engine::Wait(0.5f);

    if (engine::Prefs::Store().GetInt(kAgreementKey, 0) != 0) {
        ++step;
        progress();
    } else if (BannerManager* banner = Banner()) {
        banner->ShowLoadingBar(false);
        banner->ShowAgreement([self, progress] {
            if (!self) return;
            if (BannerManager* b = self->Banner()) b->ShowLoadingBar(true);
            ++self->step;
            progress();
        });
    } else {
        ++step;
    }

    while (step != 2) co_await engine::Wait(0.1f);
    co_await engine::Wait(0.5f);

    BannerManager* banner = Banner();
    if (bannerReady && banner) {
        banner->ShowLoadingBar(false);
        banner->ShowFullBanner([self] {
            if (self) self->CloseBanner();
        });
    } else {
        CloseBanner();
    }
}

void InitLoading::CloseBanner() {
    // The close button and the banner tap may both report; the main scene loads once.
    if (closed) return;
    closed = true;
    engine::Log::Info("CloseBanner Start " +
                      engine::FormatGeneral(static_cast<float>(engine::Time::realtimeSinceStartup())));
    if (BannerManager* banner = Banner()) {
        banner->ShowLogo(true);
        banner->ShowLoadingBar(true);
        banner->SetLoadingProgress(kProgressMainScene);
    }
    engine::SceneManager::LoadScene(kMainSceneIndex);
}
