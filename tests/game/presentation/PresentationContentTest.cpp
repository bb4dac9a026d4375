// Checks the shipped presentation content: every fighter of the tables has a model with its
// eight clips, a believable throw moment and a capsule; every effect type has a pooled template
// whose particles fit its play time; the showcase scene builds.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/CharacterList.h"
#include "game/presentation/CharacterRenderer.h"
#include "game/presentation/Effect.h"
#include "game/presentation/EffectManager.h"
#include "game/presentation/NPCList.h"
#include "game/presentation/ShowcaseDirector.h"
#include "game/presentation/SoundManager.h"
#include "tests/support/FreshGame.h"

namespace {

// Keeps events as pairs in order of arrival, so that a test can check their sequence as well as
// their number.
class ThrowRecorder : public engine::Component, public engine::AnimEventReceiver {
public:
    void OnAnimEvent(const engine::AnimEvent& e) override { events.push_back({*e.name, e.time}); }
    std::vector<std::pair<std::string, float>> events;
};

// Returns the first column of the character table, one number per row. A file that cannot be read
// fails the test and gives an empty list, which the caller checks before going on.
std::vector<int> FighterNumbersOfTheTable() {
    auto text = engine::Content::ReadText("Table/Table_CharacterList.csv");
    EXPECT_TRUE(text);
    std::vector<int> out;
    if (!text) return out;
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        // getline removes '\n' but leaves the '\r' of a CRLF ending, so a blank line may still
        // hold one character. std::stoi would throw on either kind.
        if (line.empty() || line[0] == '\r') continue;
        // Takes the text up to the first comma: a row starting "12," gives 12.
        out.push_back(std::stoi(line.substr(0, line.find(','))));
    }
    return out;
}

class PresentationContentTest : public ::testing::Test {
protected:
    // Reads the templates afresh, so these tests do not work with templates that an earlier test
    // had loaded.
    void SetUp() override { engine::Templates::Reload(); }
    FreshGame fresh;
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Creates the node with the managers; call it before using instance() of the character, NPC or
    // effect lists. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value, so callers assert on the result.
    engine::Node* Managers() {
        engine::Node* n = engine::Instantiate("Presentation");
        EXPECT_NE(n, nullptr);
        return n;
    }
};

TEST_F(PresentationContentTest, EveryFighterOfTheTablesAndEachNPCKindHasACompleteModel) {
    // Opened before anything is built, so messages from creating managers and models are kept and
    // turned into failures at the end.
    engine::LogCapture log;
    ASSERT_NE(Managers(), nullptr);
    std::vector<engine::TemplateRef> models = CharacterList::instance()->GetList();
    std::vector<int> numbers = FighterNumbersOfTheTable();
    ASSERT_FALSE(numbers.empty());
    // A number equal to the list's size is still accepted: with five models, fighter 5 has the
    // last one.
    for (int no : numbers)
        ASSERT_LE(no, static_cast<int>(models.size())) << "fighter " << no << " has no model";
    ASSERT_EQ(NPCList::instance()->GetList().size(), 2u);
    // The NPC models join the list so that they go through the same checks as the fighters.
    for (const auto& t : NPCList::instance()->GetList()) models.push_back(t);

    std::set<std::string> looks;
    for (const auto& t : models) {
        SCOPED_TRACE(t.name);
        engine::Node* m = engine::Instantiate(t.name);
        ASSERT_NE(m, nullptr);
        auto* anim = m->GetComponent<CharacterAnimation>();
        ASSERT_NE(anim, nullptr);
        // Must stop the test on a wrong count, because the slots are indexed directly below.
        ASSERT_EQ(anim->animList.size(), 8u);
        for (const auto& clip : anim->animList) {
            ASSERT_TRUE(clip);
            EXPECT_TRUE(clip->HasEvent("OnAnimEnd"));
        }
        // The weapon leaves the hand after the wind-up and well before the clip ends.
        const auto& attack = *anim->animList[static_cast<int>(CharacterAnimType::attack)];
        int throws = 0;
        for (const auto& e : attack.events()) {
            if (*e.name != "OnAnimThrow") continue;
            ++throws;
            // For a clip of 1 s the throw has to fall between 0.25 and 0.75 s, both ends excluded.
            EXPECT_GT(e.time, attack.length * 0.25f);
            EXPECT_LT(e.time, attack.length * 0.75f);
        }
        // Without a throw event the attack would release nothing, and two would release twice in
        // one swing.
        EXPECT_EQ(throws, 1);
        EXPECT_TRUE(anim->animList[0]->loop && anim->animList[1]->loop);  // stand and move cycle
        EXPECT_FALSE(anim->animList[static_cast<int>(CharacterAnimType::die)]->loop);

        auto* capsule = m->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_GT(capsule->radius, 0.2f);
        // The height includes both round ends, so it cannot be less than two radii: a radius of
        // 0.3 needs at least 0.6.
        EXPECT_GE(capsule->height, 2 * capsule->radius);
        // A centre at half the height puts the bottom of the capsule at y = 0 of the model, where
        // its feet are.
        EXPECT_NEAR(capsule->center.y, capsule->height / 2, 1e-3);

        ASSERT_NE(anim->GetWeaponDummy(), nullptr);
        // The hand node must carry something to draw, or the fighter would appear unarmed.
        EXPECT_FALSE(anim->GetWeaponDummy()->GetComponentsInChildren<engine::MeshRenderer>().empty());
        EXPECT_NE(m->FindChild("Shadow"), nullptr);
        EXPECT_NE(m->GetComponent<CharacterRenderer>(), nullptr);

        // Distinct figures: the set of materials on each model differs from every other's.
        std::string look;
        // Joins material and node names in the order found, as in "skinBody;hairHead;", with "-"
        // for a renderer that has no material.
        for (auto* r : m->GetComponentsInChildren<engine::MeshRenderer>())
            look += (r->sharedMaterial ? r->sharedMaterial->name : "-") + r->node().name() + ";";
        // insert reports false when the same string is already in the set, which means two models
        // look alike.
        EXPECT_TRUE(looks.insert(look).second);
    }
    for (const auto& line : log.Lines()) ADD_FAILURE() << line;
}

TEST_F(PresentationContentTest, AModelsThrowFiresOncePerAttackAtItsTimeBeforeTheEnd) {
    engine::Node* m = engine::Instantiate("Character04");
    ASSERT_NE(m, nullptr);
    auto* rec = m->AddComponent<ThrowRecorder>();
    auto* anim = m->GetComponent<CharacterAnimation>();
    // The second round shows that the events are armed again by a new play.
    for (int play = 0; play < 2; ++play) {
        // Emptied each time, so the count of two below belongs to one attack.
        rec->events.clear();
        anim->Play(CharacterAnimType::attack, 1);
        // 1.5 s, long enough for the attack clip to reach its end event.
        Step(90);
        ASSERT_EQ(rec->events.size(), 2u);
        EXPECT_EQ(rec->events[0].first, "OnAnimThrow");
        EXPECT_EQ(rec->events[1].first, "OnAnimEnd");
        EXPECT_LT(rec->events[0].second, rec->events[1].second);
    }
}

TEST_F(PresentationContentTest, EveryEffectTypeIsPooledAndItsParticlesFitItsPlayTime) {
    engine::LogCapture log;
    ASSERT_NE(Managers(), nullptr);
    // The pools are filled in the manager's first frame, so the counts below would be wrong
    // without this step.
    Step(1);
    auto* fx = EffectManager::instance();
    using Type = EffectManager::EffectType;
    // Walks the enum by number from 0 up to and including Poison. A type numbered above Poison
    // would not be checked until this bound is raised.
    for (int i = 0; i <= static_cast<int>(Type::Poison); ++i) {
        auto type = static_cast<Type>(i);
        SCOPED_TRACE(EffectManager::NameOf(type));
        // Read before GetEffect, which takes one copy out.
        EXPECT_EQ(fx->IdleCount(type), 10u);
        engine::Node* e = fx->GetEffect(type);
        ASSERT_NE(e, nullptr);
        // The name of the type is also the name of its template, so a renamed template fails here.
        EXPECT_EQ(e->name(), EffectManager::NameOf(type));
        auto* effect = e->GetComponent<Effect>();
        ASSERT_GT(effect->LongestDuration(), 0.0f);
        // These three last as long as the condition on the fighter does, so their particles must
        // loop; the other types must not.
        bool status = type == Type::IceSlow || type == Type::Heal || type == Type::Poison;
        for (int c = 0; c < e->childCount(); ++c) {
            auto* ps = e->child(c)->GetComponent<engine::ParticleSystem>();
            if (!ps) continue;
            // Status effects glow until their owner takes them off; one-shots must be over
            // before the pool takes them back.
            EXPECT_EQ(ps->looping, status);
            if (status) continue;
            // Starts at 0, so a system without bursts is measured from its delay and lifetime
            // alone.
            float lastBurst = 0;
            for (const auto& b : ps->bursts) lastBurst = std::max(lastBurst, b.time);
            // The last particle is gone after delay, last burst and longest lifetime together: 0.1
            // + 0.2 + 0.3 needs a duration of at least 0.6 s. The small margin absorbs float
            // rounding.
            EXPECT_LE(ps->startDelay + lastBurst + ps->startLifetime.Largest(),
                      effect->LongestDuration() + 1e-4f);
        }
        fx->ReturnEffect(e);
    }
    for (const auto& line : log.Lines()) ADD_FAILURE() << line;
}

TEST_F(PresentationContentTest, TheShowcaseSceneBuildsEveryModelAndRuns) {
    // Starts before the scene is loaded, so that trouble while building it counts as well.
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFile("showcase"));
    // 2.5 s of running, so the scene is checked in motion and not just after loading.
    Step(150);
    auto* director = engine::World::Get().FindObjectOfType<ShowcaseDirector>();
    ASSERT_NE(director, nullptr);
    // One model for each entry of both lists, so a model that failed to build shows up as a lower
    // count.
    EXPECT_EQ(director->modelCount(), static_cast<int>(CharacterList::instance()->GetList().size() +
                                                       NPCList::instance()->GetList().size()));
    // A set of slot numbers, so models showing the same clip count once.
    std::set<int> clipsShown;
    for (const auto& a : director->animations())
        if (a) clipsShown.insert(a->currrentAnimIndex);
    // All eight slots must be on show at this one moment, spread over the models.
    EXPECT_EQ(clipsShown.size(), 8u);
    for (const auto& line : log.Lines()) ADD_FAILURE() << line;
}

}  // namespace
