/*
 * Passes each ad request from one network to the next until one serves it, then reports a single
 * number to the caller. A request runs as a chain of callbacks: each step hands the same finish
 * function on, so the answer can come from whichever network served. The callbacks check self
 * because the manager may be gone when a network replies. Rewarded videos and interstitials share
 * one countdown: SetRefreshInterstitialTime and Start set its length, Update runs it down, and
 * ShowInterstitial refuses while it is above zero.
 */
#include "game/services/AdManager.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/SponsoredVideo.h"
#include "game/services/FireBaseVantor.h"
#include "game/services/GoogleAdmob.h"
#include "game/services/VantorAppLovin.h"

namespace {
// The function-local static is built on first use, so a cover can be installed before an AdManager
// exists.
std::function<void(bool)>& LoadingCover() {
    static std::function<void(bool)> cover;
    return cover;
}

// The caller's answer, given once: the provider's forced outcome ends with it.
std::function<void(int)> Once(std::function<void(int)> showResult) {
    // Copies of the returned function share this one slot. When two callbacks of a network both
    // hold a copy, the first answer empties the slot and later ones do nothing. An empty function
    // counts as already answered.
    auto pending = std::make_shared<std::function<void(int)>>(std::move(showResult));
    return [pending](int result) {
        if (!*pending) return;
        // The slot is emptied and the request ended before the callback runs, because the callback
        // may ask for another ad. Ending afterwards would close that new request instead.
        auto cb = std::exchange(*pending, nullptr);
        engine::SponsoredVideo::EndRequest();
        cb(result);
    };
}
}  // namespace

void AdManager::SetLoadingCover(std::function<void(bool)> cover) {
    LoadingCover() = std::move(cover);
}

void AdManager::Cover(bool show) {
    if (auto& cover = LoadingCover()) cover(show);
}

void AdManager::Awake() {
    // The creation hook calls Init too; the networks start only when start-up asks for them.
    creating = true;
    SceneSingleton<AdManager>::Awake();
    creating = false;
}

void AdManager::Init() {
    if (initialized || creating) return;
    initialized = true;
    if (GoogleAdmob* google = GoogleAdmob::GetOrCreate()) google->InitAds();
    if (!useApplovin) {
        engine::Ref<AdManager> self(this);
        // When the secondary network has no instance, the source answers ready(0), which sends
        // TryRewardSource on to the next step.
        showRewardAdsTypePrioty = {
            [self](AdsType type, std::function<void(int)> ready, std::function<void(int)> result) {
                if (GoogleAdmob* google = GoogleAdmob::instance())
                    google->ShowRewardBasedVideo(type, std::move(ready), std::move(result));
                else if (ready)
                    ready(0);
            }};
        showInterstitialAdsTypePrioty = {[](std::function<void(int)> result) {
            if (GoogleAdmob* google = GoogleAdmob::instance())
                google->ShowInterstitial(std::move(result));
            else if (result)
                result(0);
        }};
    }
}

// A value set before Start waits in configuredRefreshTime: with 45, both fields stay at 30 until
// Start makes them 45. Set later, it also restarts a running countdown.
void AdManager::SetRefreshInterstitialTime(float seconds) {
    configuredRefreshTime = seconds;
    if (started) interstitialRefreshTime = showInterstitialTime = seconds;
}

void AdManager::Start() {
    started = true;
    if (configuredRefreshTime) interstitialRefreshTime = showInterstitialTime = *configuredRefreshTime;
}

void AdManager::Update() {
    // Unscaled time keeps the countdown moving while the game's time scale is 0. It can end just
    // below zero (0.010 left and a 0.016 frame give -0.006), so readiness is tested as <= 0, not
    // == 0.
    float frame = engine::Time::unscaledDeltaTime();
    // A long stall (loading, a debugger) does not count toward the pacing.
    if (!pause && showInterstitialTime > 0 && frame < 1.0f) showInterstitialTime -= frame;
}

void AdManager::OnApplicationPause(bool paused) {
    pause = paused;
}

// --- Rewarded videos

void AdManager::ShowRewardVideo(AdsType adsType, std::function<void(int)> showResult,
                                std::function<void()> readyOK) {
    ++rewardRequests;
    engine::SponsoredVideo::BeginRequest();
    auto finish = Once(std::move(showResult));
    engine::Ref<AdManager> self(this);

    if (!useApplovin) {
        // TryRewardSource indexes the list without a check, so an empty list has to be answered
        // here.
        if (showRewardAdsTypePrioty.empty()) return finish(0);
        TryRewardSource(0, adsType, std::move(readyOK), std::move(finish));
        return;
    }

    VantorAppLovin* primary = VantorAppLovin::instance();
    if (!primary) return ShowRewardVideoGoogle(adsType, std::move(readyOK), std::move(finish));
    Cover(true);
    // The first callback hears how the video ended, the second whether one loaded. Only a failed
    // load goes on to the secondary network; a video that ends without its reward answers 0 at
    // once.
    primary->ShowRewardVideo(
        [self, finish](int a) {
            Cover(false);
            if (a == 1 && self) self->ResetCountdown();
            finish(a == 1 ? 1 : 0);
        },
        [self, adsType, readyOK, finish](int r) {
            engine::Log::Info("ShowRewardVideo result " + std::to_string(r));
            if (r == 1) {
                if (readyOK) readyOK();
                return;
            }
            if (FireBaseVantor* firebase = FireBaseVantor::instance())
                firebase->LogEvent("ApplovinRewardVideoLoadFail");
            if (self)
                self->ShowRewardVideoGoogle(adsType, readyOK, finish);
            else
                finish(0);
        });
}

// Last step when the primary network leads, so a failure here is final. A failed load is answered
// from the first callback; after a good load the second one answers.
void AdManager::ShowRewardVideoGoogle(AdsType adsType, std::function<void()> readyOK,
                                      std::function<void(int)> showResult) {
    GoogleAdmob* google = GoogleAdmob::instance();
    if (!google) {
        Cover(false);
        showResult(0);
        return;
    }
    ++googleAdsRequestCount;
    Cover(true);
    engine::Ref<AdManager> self(this);
    google->ShowRewardBasedVideo(
        adsType,
        [self, readyOK, showResult](int loaded) {
            Cover(false);
            if (loaded == 1) {
                if (readyOK) readyOK();
                // The countdown restarts once a video has loaded, so even one closed without its
                // reward delays the next interstitial.
                if (self) self->ResetCountdown();
            } else {
                showResult(0);
            }
        },
        [self, showResult](int rewarded) {
            // Without the manager nothing can run the delay routine, so a reward is then answered
            // immediately.
            if (rewarded != 1 || !self) return showResult(rewarded == 1 ? 1 : 0);
            self->StartRoutine(self->After(kRewardAnswerDelay, [showResult] { showResult(1); }));
        });
}

// Asks the source at INDEX, which must be inside the list, and moves on when it answers ready(0).
// With two sources, a refusal at 0 leads to 1 (1 < 2); a refusal there (2 < 2 fails) leads to the
// primary network.
void AdManager::TryRewardSource(size_t index, AdsType adsType, std::function<void()> readyOK,
                                std::function<void(int)> showResult) {
    engine::Ref<AdManager> self(this);
    Cover(true);
    showRewardAdsTypePrioty[index](
        adsType,
        [self, index, adsType, readyOK, showResult](int ready) {
            Cover(false);
            if (ready != 0) {
                if (readyOK) readyOK();
                return;
            }
            if (!self) return showResult(0);
            if (index + 1 < self->showRewardAdsTypePrioty.size())
                self->TryRewardSource(index + 1, adsType, readyOK, showResult);
            else
                self->ShowRewardVideoPrimaryLast(readyOK, showResult);
        },
        [self, showResult](int result) {
            if (result == 1 && self) self->ResetCountdown();
            showResult(result);
        });
}

// Ends the priority list, so a failed load answers 0. After a good load the cover stays up until
// the video's result arrives.
void AdManager::ShowRewardVideoPrimaryLast(std::function<void()> readyOK,
                                           std::function<void(int)> showResult) {
    VantorAppLovin* primary = VantorAppLovin::instance();
    if (!primary) return showResult(0);
    engine::Ref<AdManager> self(this);
    Cover(true);
    primary->ShowRewardVideo(
        [self, showResult](int a) {
            Cover(false);
            if (a == 1 && self) self->ResetCountdown();
            showResult(a == 1 ? 1 : 0);
        },
        [readyOK, showResult](int r) {
            if (r == 1) {
                if (readyOK) readyOK();
                return;
            }
            Cover(false);
            showResult(0);
        });
}

void AdManager::CancelShowRewardBasedVideo() {
    if (useApplovin) return;
    if (GoogleAdmob* google = GoogleAdmob::instance()) google->CancelShowRewardBasedVideo();
}

// --- Interstitials

void AdManager::ShowInterstitial(std::function<void(int)> showResult) {
    ++interstitialRequests;
    // This check comes before BeginRequest, so a refusal leaves no request open, though
    // interstitialRequests has counted it.
    if (showInterstitialTime > 0) {
        // Too soon after the last ad: no network is asked.
        if (showResult) showResult(0);
        return;
    }
    engine::SponsoredVideo::BeginRequest();
    // Callers may pass no callback. A do-nothing one stands in, since Once would take an empty
    // function as answered and skip EndRequest.
    auto finish = Once(std::move(showResult) ? std::move(showResult) : [](int) {});
    engine::Ref<AdManager> self(this);

    if (!useApplovin) {
        if (showInterstitialAdsTypePrioty.empty()) return finish(0);
        TryInterstitialSource(0, std::move(finish));
        return;
    }
    VantorAppLovin* primary = VantorAppLovin::instance();
    if (!primary) return ShowInterstitialGoogle(std::move(finish));
    primary->ShowInterstitial([self, finish](int shown) {
        if (shown == 1) {
            if (self) self->ResetCountdown();
            finish(1);
        } else if (self) {
            self->ShowInterstitialGoogle(finish);
        } else {
            finish(0);
        }
    });
}

void AdManager::ShowInterstitialGoogle(std::function<void(int)> showResult) {
    GoogleAdmob* google = GoogleAdmob::instance();
    if (!google) return showResult(0);
    engine::Ref<AdManager> self(this);
    google->ShowInterstitial([self, showResult](int shown) {
        if (shown != 1 || !self) return showResult(0);
        // The countdown restarts after the delay and after the callback, so the full interval runs
        // from the answer, not from the ad's close.
        self->StartRoutine(self->After(kRewardAnswerDelay, [self, showResult] {
            showResult(1);
            if (self) self->ResetCountdown();
        }));
    });
}

// Walks the list as TryRewardSource does, but with one callback: 0 means nothing was shown and
// moves on, any other result ends the walk.
void AdManager::TryInterstitialSource(size_t index, std::function<void(int)> showResult) {
    engine::Ref<AdManager> self(this);
    showInterstitialAdsTypePrioty[index]([self, index, showResult](int result) {
        if (result != 0) return showResult(result);
        if (!self) return showResult(0);
        if (index + 1 < self->showInterstitialAdsTypePrioty.size())
            return self->TryInterstitialSource(index + 1, showResult);
        VantorAppLovin* primary = VantorAppLovin::instance();
        if (!primary) return showResult(0);
        primary->ShowInterstitial([self, showResult](int shown) {
            if (shown == 1 && self) self->ResetCountdown();
            showResult(shown == 1 ? 1 : 0);
        });
    });
}

// Both parameters are taken by value because the coroutine resumes after the caller has returned;
// references could dangle by then.
engine::Routine AdManager::After(float seconds, std::function<void()> action) {
    co_await engine::WaitRealtime(seconds);
    if (action) action();
}
