/*
 * Drives an interstitial and a rewarded video placement and turns their events into answers for
 * the caller. Initialize must run first, as it creates the placements and requests their first
 * ads. A show call stores the caller's callbacks; the event handlers then load, retry or answer. A
 * callback is moved out of its field as it is called, so one stored callback is answered at most
 * once. After a close the next ad is requested immediately, while the answer follows from a short
 * routine.
 */
#include "game/services/VantorAppLovin.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/services/FireBaseVantor.h"

namespace {
using Event = engine::SponsoredVideo::Event;
using Format = engine::SponsoredVideo::Format;

// A missing setting reads as empty text, so callers need only one check for both cases.
std::string Setting(const char* name) {
    return engine::Settings::Current().GetString(name).value_or("");
}

// Without a FireBaseVantor instance the event is dropped.
void Analytics(const char* event) {
    if (FireBaseVantor* firebase = FireBaseVantor::instance()) firebase->LogEvent(event);
}
}  // namespace

void VantorAppLovin::Initialize() {
    if (initialized) return;
    sdkKey = Setting("appLovinSdkKey");
    interstitialAdUnitId = Setting("appLovinInterstitialAdUnitId");
    rewardedAdUnitId = Setting("appLovinRewardedAdUnitId");
    if (sdkKey.empty()) engine::Log::Error("VantorAppLovin: the setting appLovinSdkKey is empty");
    // The local network is up at once; the placements load their first ads.
    initialized = true;
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void VantorAppLovin::InitializeInterstitialAds() {
    if (interstitialAdUnitId.empty()) {
        engine::Log::Error("VantorAppLovin: no interstitial ad unit id (appLovinInterstitialAdUnitId)");
        return;
    }
    // The handler tests this reference on each event, so an event is dropped once the reference is
    // empty.
    engine::Ref<VantorAppLovin> self(this);
    interstitial = std::make_unique<engine::SponsoredVideo::Placement>(kNetwork, interstitialAdUnitId,
                                                                       Format::interstitial, [self](Event e) {
                                                                           if (self)
                                                                               self->OnInterstitialEvent(e);
                                                                       });
    // Has to follow the assignment above, since LoadInterstitial does nothing while the placement
    // is null.
    LoadInterstitial();
}

void VantorAppLovin::InitializeRewardedAds() {
    if (rewardedAdUnitId.empty()) {
        engine::Log::Error("VantorAppLovin: no rewarded ad unit id (appLovinRewardedAdUnitId)");
        return;
    }
    engine::Ref<VantorAppLovin> self(this);
    rewarded = std::make_unique<engine::SponsoredVideo::Placement>(kNetwork, rewardedAdUnitId,
                                                                   Format::rewarded, [self](Event e) {
                                                                       if (self) self->OnRewardedEvent(e);
                                                                   });
    LoadRewardedAd();
}

void VantorAppLovin::LoadInterstitial() {
    if (interstitial) interstitial->Load();
}

void VantorAppLovin::LoadRewardedAd() {
    if (rewarded) rewarded->Load();
}

bool VantorAppLovin::IsInterstitialReady() const {
    return interstitial && interstitial->IsReady();
}

bool VantorAppLovin::IsRewardedReady() const {
    return rewarded && rewarded->IsReady();
}

// --- Interstitials

void VantorAppLovin::ShowInterstitial(std::function<void(int)> finish) {
    callbackIntertitial = std::move(finish);
    // Each request starts with a full set of retries, even if earlier loads used them up.
    retryInterstitalCount = 0;
    if (IsInterstitialReady()) {
        interstitial->Show();
        return;
    }
    // The field is emptied before the call, so a callback that asks for another interstitial can
    // store a new one without it being wiped.
    if (auto cb = std::exchange(callbackIntertitial, nullptr)) cb(0);
    LoadInterstitial();
}

void VantorAppLovin::OnInterstitialEvent(Event event) {
    switch (event) {
        case Event::loadFailed:
            // With kMaxRetries at 2, failures at counts 0, 1 and 2 each schedule a retry, three in
            // all. At 3 loading rests until something requests it again, such as the next
            // ShowInterstitial, which also resets the count.
            if (retryInterstitalCount <= kMaxRetries) {
                ++retryInterstitalCount;
                // Replaces a retry still waiting, so that only one is pending.
                if (interstitialRetryCo) StopRoutine(interstitialRetryCo);
                interstitialRetryCo = StartRoutine(After(kRetryDelay, [this] { LoadInterstitial(); }));
            }
            break;
        case Event::showFailed:
            LoadInterstitial();
            // Nothing was shown: the caller hears so instead of waiting for a close that never comes.
            if (auto cb = std::exchange(callbackIntertitial, nullptr)) cb(0);
            break;
        case Event::closed:
            LoadInterstitial();
            StartRoutine(After(kCloseDelay, [this] {
                if (auto cb = std::exchange(callbackIntertitial, nullptr)) cb(1);
            }));
            break;
        default:
            break;
    }
}

// --- Rewarded videos

void VantorAppLovin::ShowRewardVideo(std::function<void(int)> callback, std::function<void(int)> ready) {
    callbackRewardVideo = std::move(callback);
    callbackRewardVideoReady = std::move(ready);
    // Clears the result of an earlier video, so its reward cannot count for this one.
    rewardResult = 0;
    retryCount = 0;
    callbackLoadAndShow = false;
    if (IsRewardedReady()) {
        // Ready is answered before Show. This also empties the field, which the showFailed case
        // reads as the sign that ready has been answered.
        if (auto cb = std::exchange(callbackRewardVideoReady, nullptr)) cb(1);
        rewarded->Show();
        return;
    }
    if (!rewarded) {
        // No placement: loading can never succeed.
        if (auto cb = std::exchange(callbackRewardVideoReady, nullptr)) cb(0);
        return;
    }
    // Set before the load is requested, so the loaded event finds it even if it arrives during the
    // call.
    callbackLoadAndShow = true;
    if (rewardedRetryCo) StopRoutine(rewardedRetryCo);
    LoadRewardedAd();
}

// Shared by failed loads and failed displays. From a count of 0, three failures each request
// another load; the fourth finds 3, gives up and answers ready with 0. If all four are load
// failures, the three waits alone take 9 seconds. When nobody waits for ready, giving up only logs
// the event.
void VantorAppLovin::RewardedFailure(const char* countOverEvent, float retryDelay) {
    if (retryCount > kMaxRetries) {
        callbackLoadAndShow = false;
        if (auto cb = std::exchange(callbackRewardVideoReady, nullptr)) cb(0);
        Analytics(countOverEvent);
        return;
    }
    ++retryCount;
    if (rewardedRetryCo) StopRoutine(rewardedRetryCo);
    if (retryDelay > 0)
        rewardedRetryCo = StartRoutine(After(retryDelay, [this] { LoadRewardedAd(); }));
    else
        LoadRewardedAd();
}

void VantorAppLovin::OnRewardedEvent(Event event) {
    switch (event) {
        case Event::loaded:
            engine::Log::Info("OnRewardedAdLoadedEvent");
            // Only a load that a caller is waiting for shows its video; one loaded in advance
            // stays ready. The flag is cleared first, so a later load does not show by itself.
            if (callbackLoadAndShow) {
                callbackLoadAndShow = false;
                if (auto cb = std::exchange(callbackRewardVideoReady, nullptr)) cb(1);
                if (rewarded) rewarded->Show();
            }
            break;
        case Event::loadFailed:
            engine::Log::Info("OnRewardedAdFailedEvent");
            RewardedFailure("OnRewardedAdFailedEvent Count Over", kRetryDelay);
            break;
        case Event::showFailed:
            engine::Log::Info("OnRewardedAdFailedToDisplayEvent");
            // The ready answer was 1 already: without this the caller would wait for a close
            // that never comes. The video was not seen, so no reward.
            if (!callbackRewardVideoReady)
                if (auto cb = std::exchange(callbackRewardVideo, nullptr)) cb(0);
            // The show paths have already cleared callbackLoadAndShow, so unless the answer above
            // started a new request, the replacement video is kept for later. A delay of 0 loads
            // it without waiting.
            RewardedFailure("OnRewardedAdFailedToDisplayEvent Count Over", 0);
            break;
        case Event::rewarded:
            engine::Log::Info("OnRewardedAdReceivedRewardEvent");
            // Only noted here; the caller hears it after the close.
            rewardResult = 1;
            break;
        case Event::closed: {
            engine::Log::Info("OnRewardedAdDismissedEvent");
            callbackLoadAndShow = false;
            // Gives the load in advance its own full set of retries.
            retryCount = 0;
            LoadRewardedAd();
            // Copied now, because the next ShowRewardVideo sets rewardResult back to 0, perhaps
            // before the delay is over.
            int result = rewardResult;
            StartRoutine(After(kCloseDelay, [this, result] {
                if (auto cb = std::exchange(callbackRewardVideo, nullptr)) cb(result);
            }));
            break;
        }
        case Event::shown:
            engine::Log::Info("OnRewardedAdDisplayedEvent");
            break;
    }
}

// --- Banners

void VantorAppLovin::InitializeBannerAds() {
    // The id is only stored; no banner placement is created from it.
    bannerAdUnitId = Setting("appLovinBannerAdUnitId");
    engine::Log::Info("VantorAppLovin: banners are not offered by the local network");
}

void VantorAppLovin::ShowBanner(bool show) {
    (void)show;
}

// The action is taken by value, so the routine keeps its own copy during the wait; a reference to
// the caller's temporary would dangle.
engine::Routine VantorAppLovin::After(float seconds, std::function<void()> action) {
    // Real time: a paused match must not hold an ad's answer back.
    co_await engine::WaitRealtime(seconds);
    if (action) action();
}

void VantorAppLovin::OnDestroy() {
    // Both placements go before the base class is torn down. With the pointers null, a late
    // LoadInterstitial or LoadRewardedAd does nothing.
    interstitial.reset();
    rewarded.reset();
    SceneSingleton<VantorAppLovin>::OnDestroy();
}
