/*
 * Adapts placement events of the ad service to the callbacks the ad manager passes in. InitAds
 * must run first, since it reads the unit ids and creates the placements. Interstitials are loaded
 * ahead and replaced after each showing, while a rewarded video loads when asked for. A request's
 * callbacks wait in member fields until an event answers them, and each is taken out of its field
 * before it is called, so a callback may start a new request.
 */
#include "game/services/GoogleAdmob.h"

#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"

namespace {
using Event = engine::SponsoredVideo::Event;
using Format = engine::SponsoredVideo::Format;

// A missing setting reads as an empty string, which the code below treats as "no such placement".
std::string Setting(const char* name) {
    return engine::Settings::Current().GetString(name).value_or("");
}

// Splits at commas, trims spaces and drops blank items: " a1 , ,b2" gives "a1" and "b2".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
        if (a != std::string::npos) out.push_back(item.substr(a, b - a + 1));
    }
    return out;
}
}  // namespace

void GoogleAdmob::Awake() {
    SceneSingleton<GoogleAdmob>::Awake();
    // The network outlives scene loads; only a root can.
    if (!node().parent() && &node() == cachedNode.get()) engine::DontDestroyOnLoad(&node());
}

void GoogleAdmob::InitAds() {
    if (initialized) return;
    interstitialAdUnitId = Setting("admobInterstitialAdUnitId");
    rewardedAdUnitId = Setting("admobRewardedAdUnitId");
    bannerAdUnitId = Setting("admobBannerAdUnitId");
    testDevices = SplitList(Setting("admobTestDevices"));
    // The local network reports its start at once: preload an interstitial, set up the videos.
    initialized = true;
    // Comes before the rewarded id check, so interstitials work even when no rewarded id is set.
    RequestInterstitial();
    if (rewardedAdUnitId.empty()) {
        engine::Log::Error("GoogleAdmob: no rewarded ad unit id (admobRewardedAdUnitId)");
        return;
    }
    engine::Ref<GoogleAdmob> self(this);
    // Only creates the placement; ShowRewardBasedVideo loads it. The handler holds a Ref and
    // ignores events that arrive once the component is gone.
    rewardBasedVideo = std::make_unique<engine::SponsoredVideo::Placement>(kNetwork, rewardedAdUnitId,
                                                                           Format::rewarded, [self](Event e) {
                                                                               if (self)
                                                                                   self->OnRewardedEvent(e);
                                                                           });
}

// --- Interstitials

void GoogleAdmob::RequestInterstitial() {
    engine::Log::Info("RequestInterstitial " + interstitialAdUnitId);
    if (interstitialAdUnitId.empty()) return;
    engine::Ref<GoogleAdmob> self(this);
    // A placement serves one interstitial here: assigning a new one destroys the old, along with
    // any ad it held.
    interstitial = std::make_unique<engine::SponsoredVideo::Placement>(kNetwork, interstitialAdUnitId,
                                                                       Format::interstitial, [self](Event e) {
                                                                           if (self)
                                                                               self->OnInterstitialEvent(e);
                                                                       });
    interstitial->Load();
}

bool GoogleAdmob::IsInterstitialReady() const {
    return interstitial && interstitial->IsReady();
}

void GoogleAdmob::ShowInterstitial(std::function<void(int)> finish) {
    if (IsInterstitialReady()) {
        // Stored before Show, so the callback is in place whenever the closed or showFailed event
        // comes.
        finishInterstitial = std::move(finish);
        interstitial->Show();
        return;
    }
    // A load still on its way goes on; otherwise a new one starts.
    if (!interstitial || !interstitial->IsLoading()) RequestInterstitial();
    // The caller is not kept waiting for the load; that ad serves a later call.
    if (finish) finish(0);
}

void GoogleAdmob::OnInterstitialEvent(Event event) {
    switch (event) {
        case Event::loaded:
            engine::Log::Info("GoogleAdmob: interstitial loaded");
            break;
        // No retry here: the next ShowInterstitial finds nothing ready and requests again.
        case Event::loadFailed:
            engine::Log::Info("GoogleAdmob: interstitial failed to load");
            break;
        case Event::shown:
            engine::Log::Info("GoogleAdmob: interstitial opened");
            break;
        case Event::showFailed:
            engine::Log::Info("GoogleAdmob: interstitial failed to show");
            // Nothing was shown: the caller hears so instead of waiting for a close.
            if (auto cb = std::exchange(finishInterstitial, nullptr)) cb(0);
            RequestInterstitial();
            break;
        case Event::closed:
            engine::Log::Info("GoogleAdmob: interstitial closed");
            if (auto cb = std::exchange(finishInterstitial, nullptr)) cb(1);
            // The spent ad goes and the next one loads at once.
            RequestInterstitial();
            break;
        default:
            break;
    }
}

// --- Rewarded videos

void GoogleAdmob::ShowRewardBasedVideo(AdsType adsType, std::function<void(int)> ready,
                                       std::function<void(int)> result) {
    (void)adsType;
    // Clears the reward of any earlier video, so it cannot count for this request.
    redwardSuccess = false;
    readyAdsEnd = std::move(ready);
    showAdsEnd = std::move(result);
    // There is no placement before InitAds or without a rewarded id, so the request fails through
    // READY alone.
    if (!rewardBasedVideo) {
        if (auto cb = std::exchange(readyAdsEnd, nullptr)) cb(0);
        return;
    }
    // A video left loaded by an earlier, cancelled request shows now.
    if (rewardBasedVideo->IsReady()) {
        // READY runs before Show, which lets the ad manager take its loading cover down before the
        // video opens.
        if (auto cb = std::exchange(readyAdsEnd, nullptr)) cb(1);
        rewardBasedVideo->Show();
        return;
    }
    // With a load already on its way, no second one starts; its outcome answers the callbacks just
    // stored.
    if (loadvideoReq) return;
    loadvideoReq = true;
    rewardBasedVideo->Load();
}

bool GoogleAdmob::IsVideoReady() const {
    return rewardBasedVideo && rewardBasedVideo->IsReady();
}

void GoogleAdmob::OnRewardedEvent(Event event) {
    switch (event) {
        case Event::loaded:
            loadvideoReq = false;
            // After a cancel the field is empty, so the loaded video is not shown and stays for
            // the next request.
            if (auto cb = std::exchange(readyAdsEnd, nullptr)) {
                cb(1);
                if (rewardBasedVideo) rewardBasedVideo->Show();
            }
            break;
        case Event::loadFailed:
            loadvideoReq = false;
            // A failed load is answered through READY alone; RESULT is not called for it.
            if (auto cb = std::exchange(readyAdsEnd, nullptr)) cb(0);
            break;
        case Event::rewarded:
            // The reward is only noted here and reported at the close, so the game does not react
            // while the video is still open.
            redwardSuccess = true;
            break;
        case Event::showFailed:
            // Not seen, so not rewarded: answered as a close without reward.
            readyAdsEnd = nullptr;
            redwardSuccess = false;
            if (auto cb = std::exchange(showAdsEnd, nullptr)) cb(0);
            break;
        case Event::closed: {
            readyAdsEnd = nullptr;
            // Read and cleared before the callback, which may start another request that uses the
            // same flag.
            int result = redwardSuccess ? 1 : 0;
            redwardSuccess = false;
            if (auto cb = std::exchange(showAdsEnd, nullptr)) cb(result);
            break;
        }
        default:
            break;
    }
}

// --- Banners

void GoogleAdmob::RequestBanner() {
    engine::Log::Info("GoogleAdmob: banners are not offered by the local network");
}

void GoogleAdmob::ShowBanner(bool enable) {
    (void)enable;
}

void GoogleAdmob::OnDestroy() {
    // The placements go first, so they are released before the base class tears down the
    // singleton.
    interstitial.reset();
    rewardBasedVideo.reset();
    SceneSingleton<GoogleAdmob>::OnDestroy();
}
