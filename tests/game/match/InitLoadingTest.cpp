#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "game/match/InitLoading.h"
#include "tests/support/FreshGame.h"

namespace {

// A banner manager whose list reports when the test says so.
class ScriptedBanner : public BannerManager {
public:
    void LoadBanner(std::function<void(bool)> callback) override { readyCB = std::move(callback); }
    void Report(bool result) {
        ready = result;
        if (auto cb = readyCB) cb(result);
    }
};

class InitLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:00"), 0);
        engine::Node* root = engine::Node::Create("BannerManager");
        banner = root->AddComponent<ScriptedBanner>();
        for (auto [field, name] : {std::pair{&banner->LoadingBar, "Bar"},
                                   {&banner->Agreement, "Agreement"},
                                   {&banner->logo, "Logo"},
                                   {&banner->ButtonClose, "Close"}})
            *field = root->CreateChild(name);
    }
    FreshGame fresh;
    InitLoading* Boot() {
        auto* boot = engine::Node::Create("InitLoading")->AddComponent<InitLoading>();
        boot->bannerManager = banner;
        return boot;
    }
    // Steps frames until the main scene is asked for; the seconds that took, or -1.
    double SecondsToMainScene(int maxFrames, const std::function<void(int frame)>& each = nullptr) {
        engine::LogCapture log;
        for (int i = 0; i < maxFrames; ++i) {
            if (each) each(i);
            engine::World::Get().Step(1.0f / 60);
            if (log.Contains("CloseBanner Start ")) return engine::Time::time();
        }
        return -1;
    }
    ScriptedBanner* banner = nullptr;
};

TEST_F(InitLoadingTest, AgreedBeforeTheMainSceneFollowsTheBannerListAfterASecond) {
    engine::Prefs::Store().SetInt("AgreementCheck", 1);
    InitLoading* boot = Boot();
    double at = SecondsToMainScene(600, [&](int frame) {
        if (frame == 12) banner->Report(false);  // 0.2 s: before the first 0.5-second wait is over
    });
    // 0.5 s wait, the step count is already 2, 0.5 s wait: the main scene is asked for at once.
    EXPECT_NEAR(at, 1.0, 0.05);
    EXPECT_EQ(boot->step, 2);
    EXPECT_FALSE(banner->Agreement->activeSelf());
    EXPECT_TRUE(banner->logo->activeSelf());
    EXPECT_TRUE(banner->LoadingBar->activeSelf());
}

TEST_F(InitLoadingTest, LateBannerListIsPolledEveryTenthOfASecond) {
    engine::Prefs::Store().SetInt("AgreementCheck", 1);
    Boot();
    double at = SecondsToMainScene(600, [&](int frame) {
        if (frame == 90) banner->Report(false);  // 1.5 s
    });
    EXPECT_GE(at, 2.0 - 0.02);
    EXPECT_LE(at, 2.1 + 0.05);
}

TEST_F(InitLoadingTest, FirstStartHoldsAtTheAgreementUntilAgreed) {
    InitLoading* boot = Boot();
    engine::World::Get().Step(1.0f / 60);
    banner->Report(true);  // a banner list, but no banners: ShowFullBanner closes at once
    EXPECT_EQ(SecondsToMainScene(5 * 60), -1);
    EXPECT_EQ(boot->step, 1);
    EXPECT_TRUE(boot->bannerReady);
    EXPECT_TRUE(banner->Agreement->activeSelf());
    EXPECT_FALSE(banner->LoadingBar->activeSelf());
    EXPECT_EQ(engine::Prefs::Store().GetInt("AgreementCheck", 0), 0);

    banner->OnAgree();
    EXPECT_EQ(engine::Prefs::Store().GetInt("AgreementCheck", 0), 1);
    EXPECT_EQ(boot->step, 2);
    EXPECT_TRUE(banner->LoadingBar->activeSelf());
    double agreedAt = engine::Time::time();
    double at = SecondsToMainScene(120);
    EXPECT_NEAR(at - agreedAt, 0.6, 0.06);  // the next poll, then half a second
}

}  // namespace
