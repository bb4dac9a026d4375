/*
 * Runs the ad manager and its two networks over a local video provider in simulated time and
 * checks what callers hear: 1 for an ad that counted, 0 for one that did not. The fixture installs
 * the settings and a loading-cover hook, and stepping the world moves loads, retries and delayed
 * answers along. A network's behaviour is shared static state, so a test that wants the preload to
 * fail changes it before starting the networks. Answers collect in one list, which checks their
 * number as well as their value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "engine/services/SponsoredVideo.h"
#include "engine/services/SponsoredVideoOverlay.h"
#include "game/services/AdManager.h"
#include "game/services/GoogleAdmob.h"
#include "game/services/VantorAppLovin.h"
#include "tests/support/FreshGame.h"

namespace {
using engine::SponsoredVideo;

// Both networks over the local provider, in a window's timing: loads take 0.5 s, videos 2 s.
class AdTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values = {{"appLovinSdkKey", "test-key"},
                            {"appLovinInterstitialAdUnitId", "applovin-inter"},
                            {"appLovinRewardedAdUnitId", "applovin-reward"},
                            {"admobInterstitialAdUnitId", "admob-inter"},
                            {"admobRewardedAdUnitId", "admob-reward"},
                            {"adLoadSeconds", "0.5"},
                            {"adVideoSeconds", "2"},
                            {"adInstant", "false"}};
        engine::Settings::Use(std::move(settings));
        AdManager::SetLoadingCover([this](bool on) { cover = on; });
    }
    // The hook captures the fixture, so it is taken away before the fixture is destroyed; a later
    // cover change would write to a dead object.
    void TearDown() override { AdManager::SetLoadingCover(nullptr); }

    // The manager with both networks started, as start-up leaves them, with PACING seconds
    // between interstitials.
    AdManager* Ads(float pacing = 40) {
        AdManager* ads = AdManager::GetOrCreate();
        ads->SetRefreshInterstitialTime(pacing);
        ads->Init();
        VantorAppLovin::GetOrCreate()->Initialize();
        Seconds(1);  // the first ads have loaded
        return ads;
    }
    static void Seconds(float s) {
        // Adding 0.5 rounds to the nearest whole frame: 2.1 s gives 126.5, cut to 126. Without it
        // a product just under 126 in floating point would lose a frame.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    static SponsoredVideo::Behaviour& Net(const char* name) { return SponsoredVideo::Network(name); }
    // Plays the video on screen to its end and closes it, as a viewer who waits would.
    static void WatchAndClose() {
        // The 2.1 s outlast the 2 s video, so the reward is earned before the close. A failed
        // ASSERT here leaves only this helper; the calling test carries on.
        Seconds(2.1f);
        ASSERT_TRUE(SponsoredVideo::Current());
        EXPECT_TRUE(SponsoredVideo::Current()->rewarded);
        SponsoredVideo::Close();
    }

    FreshGame fresh;
    bool cover = false;
    std::vector<int> results;
    std::function<void(int)> Record() {
        return [this](int r) { results.push_back(r); };
    }
};

TEST_F(AdTest, PrimaryRewardedVideoReadyAtOnceAndAnsweredJustAfterItsClose) {
    VantorAppLovin* primary = VantorAppLovin::GetOrCreate();
    primary->Initialize();
    Seconds(1);
    ASSERT_TRUE(primary->IsRewardedReady());
    std::vector<int> ready;
    primary->ShowRewardVideo(Record(), [&](int r) { ready.push_back(r); });
    EXPECT_EQ(ready, std::vector<int>{1});
    Seconds(0.1f);
    EXPECT_TRUE(engine::SponsoredVideoOverlay::IsShown());
    WatchAndClose();
    EXPECT_FALSE(engine::SponsoredVideoOverlay::IsShown());
    // One frame is about 0.017 s, short of the 0.05 s delay; the six frames stepped afterwards
    // carry the answer past it.
    engine::World::Get().Step(1.0f / 60);  // the close is reported
    EXPECT_TRUE(results.empty()) << "the answer waits 0.05 s after the close";
    Seconds(0.1f);
    EXPECT_EQ(results, std::vector<int>{1});
    // The next video loads right away.
    Seconds(1);
    EXPECT_TRUE(primary->IsRewardedReady());
}

TEST_F(AdTest, FourFailedLoadsOnThePrimaryAnswerReadyZero) {
    Net(VantorAppLovin::kNetwork).loadFailure = true;
    VantorAppLovin* primary = VantorAppLovin::GetOrCreate();
    primary->Initialize();
    Seconds(1);
    std::vector<int> ready;
    primary->ShowRewardVideo(Record(), [&](int r) { ready.push_back(r); });
    Seconds(9);  // the first load and two retries, about 3 s apart
    EXPECT_TRUE(ready.empty());
    Seconds(3);  // the third retry fails too
    EXPECT_EQ(ready, std::vector<int>{0});
    EXPECT_EQ(SponsoredVideo::counts("applovin-reward").loadFailures, 5);  // the preload and four
    // With no video shown, the only report is the ready callback's 0. The result callback stays
    // silent, so a caller has to take ready 0 as the end of the request.
    EXPECT_TRUE(results.empty());
}

TEST_F(AdTest, InterstitialWithNoneLoadedAnswersZeroAndStartsALoad) {
    Net(GoogleAdmob::kNetwork).fillRate = 0;
    GoogleAdmob* google = GoogleAdmob::GetOrCreate();
    google->InitAds();
    Seconds(1);
    EXPECT_FALSE(google->IsInterstitialReady());
    Net(GoogleAdmob::kNetwork).fillRate = 1;
    google->ShowInterstitial(Record());
    // The 0 comes within the call, with no frame stepped. The load begun by the same request meets
    // the restored fill rate and is ready a second later.
    EXPECT_EQ(results, std::vector<int>{0});
    Seconds(1);
    EXPECT_TRUE(google->IsInterstitialReady());
}

TEST_F(AdTest, RewardedVideoThroughTheManagerResetsThePacing) {
    AdManager* ads = Ads();
    // With the second spent in Ads this makes 42 s, past the 40 s of pacing, so the refusal
    // further down comes from the reset made by the video.
    Seconds(41);
    ASSERT_TRUE(ads->IsTimeShowInterstitial());
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    EXPECT_TRUE(cover);
    WatchAndClose();
    Seconds(0.2f);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_FALSE(cover);
    ads->ShowInterstitial(Record());
    EXPECT_EQ(results, (std::vector<int>{1, 0})) << "an interstitial right after a video is too soon";
    EXPECT_EQ(SponsoredVideo::counts(VantorAppLovin::kNetwork).shows, 1);
}

TEST_F(AdTest, InterstitialsArePacedAndThePausedAppDoesNotCountDown) {
    AdManager* ads = Ads(40);
    Seconds(40);
    ads->ShowInterstitial(Record());
    Seconds(0.2f);
    // Closed after about 0.2 s, yet the answer is 1: an interstitial has no reward to earn, unlike
    // a rewarded video, which answers 0 when closed early.
    SponsoredVideo::Close();
    Seconds(0.2f);
    EXPECT_EQ(results, std::vector<int>{1});
    Seconds(10);
    ads->ShowInterstitial(Record());
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
    EXPECT_EQ(SponsoredVideo::counts(VantorAppLovin::kNetwork).shows, 1) << "no network was asked";

    float left = ads->showInterstitialTime;
    engine::World::Get().BroadcastApplicationPause(true);
    // Frames are still stepped during the pause, 300 of them, so the unchanged countdown is due to
    // the pause and not to a lack of frames.
    Seconds(5);
    EXPECT_FLOAT_EQ(ads->showInterstitialTime, left);
    engine::World::Get().BroadcastApplicationPause(false);
    Seconds(5);
    EXPECT_NEAR(ads->showInterstitialTime, left - 5, 0.05f);
}

TEST_F(AdTest, PrimaryWithoutVideosFallsBackToTheSecondary) {
    // Set before Ads so that the primary has no preloaded video to serve; otherwise the fallback
    // would not be reached.
    Net(VantorAppLovin::kNetwork).loadFailure = true;
    AdManager* ads = Ads();
    int readyCalls = 0;
    ads->ShowRewardVideo(AdsType::gameReward, Record(), [&] { ++readyCalls; });
    Seconds(12.5f);  // the primary's four attempts; then the secondary loads on demand
    ASSERT_TRUE(SponsoredVideo::Current());
    EXPECT_EQ(SponsoredVideo::Current()->network, GoogleAdmob::kNetwork);
    EXPECT_EQ(readyCalls, 1);
    EXPECT_FALSE(cover) << "the cover goes once the secondary's video is ready";
    WatchAndClose();
    Seconds(0.2f);
    EXPECT_TRUE(results.empty()) << "the secondary's reward is answered 0.3 s after the close";
    Seconds(0.2f);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_FALSE(ads->IsTimeShowInterstitial());
}

TEST_F(AdTest, NoVideoAnywhereAnswersZeroAndHidesTheCover) {
    Net(VantorAppLovin::kNetwork).loadFailure = true;
    Net(GoogleAdmob::kNetwork).fillRate = 0;
    AdManager* ads = Ads();
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    EXPECT_TRUE(cover);
    // Long enough for the primary's four attempts, about 12 s, and then the secondary's own try.
    // One 0 must come out, although both networks failed.
    Seconds(13);
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_FALSE(cover);
}

TEST_F(AdTest, VideoClosedBeforeItsRewardAnswersZero) {
    AdManager* ads = Ads();
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    Seconds(0.5f);
    ASSERT_TRUE(SponsoredVideo::Current());
    SponsoredVideo::Close();  // the viewer skips
    Seconds(0.2f);
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(SponsoredVideo::counts(VantorAppLovin::kNetwork).rewards, 0);
    EXPECT_FALSE(cover);
}

// The forced outcome of the next ad rules over the networks' behaviour, for that ad only.
TEST_F(AdTest, ForcedOutcomeOfTheNextAdRulesBothNetworksForOneRequest) {
    // Pairs a forced outcome with networks that would do the opposite: failed and closed give 0
    // though the primary works, and rewarded gives 1 though the primary's loads fail.
    struct Case {
        SponsoredVideo::Outcome outcome;
        bool primaryFails;
        int expected;
    };
    for (Case c :
         {Case{SponsoredVideo::Outcome::failed, false, 0}, Case{SponsoredVideo::Outcome::closed, false, 0},
          Case{SponsoredVideo::Outcome::rewarded, true, 1}}) {
        FreshGame again;
        // gtest runs SetUp once per test, not per case, so it is called by hand to put the
        // settings and cover hook in place for the new game. The results belong to the fixture and
        // would carry over, hence the clear.
        SetUp();
        results.clear();
        Net(VantorAppLovin::kNetwork).loadFailure = c.primaryFails;
        AdManager* ads = Ads();
        // Set right before the request that is to take it, since it holds for one ad only.
        SponsoredVideo::SetNextOutcome(c.outcome);
        ads->ShowRewardVideo(AdsType::gameReward, Record());
        EXPECT_FALSE(SponsoredVideo::NextOutcome()) << "taken by this request";
        Seconds(14);
        if (SponsoredVideo::Current()) SponsoredVideo::Close();
        Seconds(0.5f);
        EXPECT_EQ(results, std::vector<int>{c.expected}) << static_cast<int>(c.outcome);
        EXPECT_FALSE(SponsoredVideo::ActiveOutcome()) << "over with the answer";
    }
}

TEST_F(AdTest, PriorityListTriesItsSourcesThenThePrimary) {
    Net(GoogleAdmob::kNetwork).fillRate = 0;
    AdManager* ads = AdManager::GetOrCreate();
    // Must come before Init, which builds the priority list: with this source off, the list holds
    // one entry, the secondary.
    ads->useApplovin = false;
    ads->SetRefreshInterstitialTime(0);
    ads->Init();
    ASSERT_EQ(ads->showRewardAdsTypePrioty.size(), 1u);
    VantorAppLovin::GetOrCreate()->Initialize();
    Seconds(1);
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    Seconds(1);  // the secondary has none: the primary serves
    ASSERT_TRUE(SponsoredVideo::Current());
    EXPECT_EQ(SponsoredVideo::Current()->network, VantorAppLovin::kNetwork);
    WatchAndClose();
    Seconds(0.2f);
    EXPECT_EQ(results, std::vector<int>{1});

    results.clear();
    ads->showInterstitialTime = 0;
    ads->ShowInterstitial(Record());
    Seconds(0.2f);
    ASSERT_TRUE(SponsoredVideo::Current());
    EXPECT_EQ(SponsoredVideo::Current()->network, VantorAppLovin::kNetwork);
    SponsoredVideo::Close();
    Seconds(0.2f);
    EXPECT_EQ(results, std::vector<int>{1});

    // With no source listed there is nothing to ask.
    ads->showRewardAdsTypePrioty.clear();
    results.clear();
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    // The primary served both requests above as the last resort, but an empty list ends the
    // request with 0 inside the call, before that step.
    EXPECT_EQ(results, std::vector<int>{0});
}

TEST_F(AdTest, ShowFailureAnswersZeroInsteadOfLeavingTheCallerWaiting) {
    AdManager* ads = Ads(0);
    // Set after Ads, so the networks hold loaded ads and the failure comes at the show, not at the
    // load.
    Net(VantorAppLovin::kNetwork).showFailure = true;
    Net(GoogleAdmob::kNetwork).showFailure = true;
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    Seconds(1);
    EXPECT_EQ(results, std::vector<int>{0});
    ads->showInterstitialTime = 0;
    ads->ShowInterstitial(Record());
    Seconds(1);
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
}

TEST_F(AdTest, HeadlessAnswersOnTheNextFrameWithNoOverlay) {
    // Replaces the settings from SetUp. With adInstant true a single frame is enough for the
    // start-up loads, so the test does without Ads and its one-second wait.
    auto settings = std::make_unique<engine::MemorySettings>();
    settings->values = {{"appLovinSdkKey", "k"},           {"appLovinInterstitialAdUnitId", "a"},
                        {"appLovinRewardedAdUnitId", "b"}, {"admobInterstitialAdUnitId", "c"},
                        {"admobRewardedAdUnitId", "d"},    {"adInstant", "true"}};
    engine::Settings::Use(std::move(settings));
    AdManager* ads = AdManager::GetOrCreate();
    ads->Init();
    VantorAppLovin::GetOrCreate()->Initialize();
    engine::World::Get().Step(1.0f / 60);
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    Seconds(0.1f);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_FALSE(engine::SponsoredVideoOverlay::IsShown());
    SponsoredVideo::SetNextOutcome(SponsoredVideo::Outcome::closed);
    ads->ShowRewardVideo(AdsType::gameReward, Record());
    Seconds(0.1f);
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
}

}  // namespace
