/*
 * Covers the skills from the offer to their effect: how SkillManager draws them, and what a
 * fighter does on taking one. UseSkill raises the skill's level in the fighter's own list, looks
 * up the ability row for that level, writes the values into the fighter's modifiers and, for the
 * player, puts the old and new value on the HUD. The tables start without skills, so each test
 * adds the rows it needs before it draws or takes anything. Random draws are seeded to make them
 * repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FighterFixture.h"
#include "engine/core/Random.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/SkillManager.h"

namespace {

using Skill = SkillType;

// The skill tables filled by hand (weights, level rows, the short texts) and a skill manager.
class SkillTest : public FighterFixture {
protected:
    // The base set-up comes first because the manager is added to the world it builds. The
    // manager's own fields are left alone here; the icon test sets its path itself.
    void SetUp() override {
        FighterFixture::SetUp();
        skills = Manager<SkillManager>("SkillManager", [](SkillManager&) {});
    }

    // Fills up to three linked tables for one skill: its weight, one ability row per level, and
    // the English title, found through SelectDesc. Skill 8, for example, gets text number 2108. A
    // skill without levels can still be offered; one without text is announced as "NoName".
    void AddSkill(Skill no, int prob, std::vector<std::pair<float, float>> levels = {},
                  const std::string& text = "") {
        auto info = std::make_shared<TableSkillInfo>();
        info->skillNo = no;
        info->Prob = prob;
        info->SelectDesc = 2100 + static_cast<int>(no);
        tables->SkillList.Set(no, info);
        for (size_t i = 0; i < levels.size(); ++i) {
            auto row = std::make_shared<TableSkillAbilityInfo>();
            row->skillNo = no;
            // Levels count from 1, so the first pair in the list is what a fighter gets on taking
            // the skill for the first time.
            row->Lv = static_cast<int>(i) + 1;
            row->AbilityValue01 = levels[i].first;
            row->AbilityValue02 = levels[i].second;
            tables->SkillAbilityList[no].push_back(row);
        }
        if (!text.empty()) {
            auto words = std::make_shared<LanguageData>();
            words->ID = info->SelectDesc;
            words->Data[static_cast<size_t>(LanguageType::ENG)].Text = text;
            tables->LanguageList.Set(words->ID, words);
        }
    }

    SkillManager* skills = nullptr;
};

// The weights add up to 40, and each seed is used twice: once to see the raw number, once to let
// the manager draw from the same state. That ties every offer to a known number instead of only
// checking frequencies.
TEST_F(SkillTest, TheWeightedOfferDrawsBySkillWeightWithoutRepeatsAndNeverAWeightOfZero) {
    AddSkill(Skill::weaponDistance, 10);
    AddSkill(Skill::weaponSpeed, 0);
    AddSkill(Skill::moveSpeed, 30);
    int firstIsOne = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        // The first draw is from 0..39: 0..9 is skill 1, 10..39 skill 3.
        engine::Random::Seed(seed);
        // The upper bound is exclusive, so this gives 0 to 39, one value for each unit of weight.
        const int first = engine::Random::Range(0, 40);
        engine::Random::Seed(seed);
        // Three are asked for but only two have a weight above zero, so the offer stops at two.
        const std::vector<Skill> offer = skills->GetSkillType(3);
        // Asking for more than can be offered gives every offerable skill once, in drawn order.
        ASSERT_EQ(offer.size(), 2u);
        EXPECT_EQ(offer[0], first < 10 ? Skill::weaponDistance : Skill::moveSpeed) << "c = " << first;
        EXPECT_EQ(offer[1], first < 10 ? Skill::moveSpeed : Skill::weaponDistance)
            << "after one is taken, the totals of the rest still add up";
        firstIsOne += offer[0] == Skill::weaponDistance;
    }
    // Weight 10 of 40 over 400 seeds makes 100 the expected count; the limits leave 40 either way.
    EXPECT_GT(firstIsOne, 60);  // about a quarter of 400
    EXPECT_LT(firstIsOne, 140);

    tables->SkillList.Clear();
    EXPECT_TRUE(skills->GetSkillType(3).empty()) << "no skills, no offer";
}

// Unlike the weighted offer, this draw ignores Prob: skill 2 has weight 0 and must turn up as
// often as the others. Each of the 3200 rounds takes 3 of 16 skills, so 3200 x 3 / 16 = 600 is
// expected for each, with a quarter either way allowed.
TEST_F(SkillTest, TheRouletteDrawsDistinctSkillsWithEqualChancesIntoItsSharedList) {
    for (int no = 1; no <= 16; ++no) AddSkill(static_cast<Skill>(no), no == 2 ? 0 : 50);
    std::map<Skill, int> seen;
    engine::Random::Seed(7);
    for (int i = 0; i < 3200; ++i) {
        // Returns a reference to the manager's own list, which is refilled on each call: the size
        // is 3 every round, so the previous result does not pile up. A caller that wants to keep a
        // result has to copy it.
        std::vector<Skill>& list = skills->GetSkillType2(3);
        ASSERT_EQ(&list, &skills->listResult) << "the HUD appends to the shared list";
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(std::set<Skill>(list.begin(), list.end()).size(), 3u);
        for (Skill s : list) ++seen[s];
    }
    ASSERT_EQ(seen.size(), 16u) << "weights do not matter here, zero included";
    for (auto [skill, count] : seen) {
        EXPECT_GT(count, 450) << static_cast<int>(skill);  // 600 expected
        EXPECT_LT(count, 750) << static_cast<int>(skill);
    }
}

// Skill number n is kept at index n - 1, which holds only while missing pictures still take up a
// place. 0 and 4 are the nearest numbers outside the three skills and must give null, not a
// neighbour's icon.
TEST_F(SkillTest, IconsAreFoundBySkillNumberFromOne) {
    for (int no = 1; no <= 3; ++no) AddSkill(static_cast<Skill>(no), 10);
    content.Write("textures/icons/Skill02.png", "");  // not a picture: kept as a gap
    skills->skillIconPath = "icons";
    skills->InitAllSkillList();
    ASSERT_EQ(skills->skillIconList.size(), 3u) << "one place per table entry, found or not";
    EXPECT_EQ(skills->GetImage(0), nullptr);
    EXPECT_EQ(skills->GetImage(4), nullptr);
    EXPECT_EQ(skills->GetImage(2), skills->skillIconList[1]);
}

TEST_F(SkillTest, EachSkillSetsItsModifierAndTellsThePlayerTheOldAndNewValue) {
    // a and b become the two ability values of level 1. The message shows only one of them: for
    // criticalChance and poison it is b, the damage, and for the on/off skills it is empty,
    // leaving just the title and its line break.
    struct Case {
        Skill skill;
        float a, b;
        std::string message;  // after the title line
    };
    const Case cases[] = {
        {Skill::weaponDistance, 115, 0, "100% -> 115%"},
        {Skill::weaponSpeed, 130, 0, "100% -> 130%"},
        {Skill::weaponSize, 112.5f, 0, "100% -> 112.5%"},
        {Skill::weaponThrowSide, 40, 0, "0% -> 40%"},
        {Skill::weaponThrowBack, 50, 0, "0% -> 50%"},
        {Skill::weaponReboundWall, 1, 0, ""},
        {Skill::increaseDamage, 120, 0, "100% -> 120%"},
        {Skill::criticalChance, 10, 150, "0% -> 150%"},
        {Skill::penetrationWall, 1, 0, ""},
        {Skill::penetrationEnemy, 1, 0, ""},
        {Skill::reloadSpeed, 200, 0, "100% -> 200%"},
        {Skill::poison, 3.5f, 10, "0% -> 10%"},
        {Skill::explosion, 1.5f, 30, ""},
        {Skill::weaponCount, 1, 15, ""},
    };
    for (const Case& c : cases) AddSkill(c.skill, 10, {{c.a, c.b}}, "Skill " + std::to_string(int(c.skill)));
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.skill));
        player->UseSkill(c.skill);
        EXPECT_EQ(hud->selectSkillInfoNo, static_cast<int>(c.skill));
        EXPECT_EQ(hud->selectSkillInfoDesc, "Skill " + std::to_string(int(c.skill)) + "\n" + c.message);
    }
    // The skills were taken one after another by the same fighter, so these checks also show that
    // a later skill leaves the earlier modifiers in place.
    const WeaponAbility& a = *player->weaponAbility;
    EXPECT_FLOAT_EQ(a.distancePer, 115);
    EXPECT_FLOAT_EQ(a.weaponSpeedPer, 130);
    EXPECT_FLOAT_EQ(a.weaponSize, 112.5f);
    // A bit set: side throws are bit 1 and back throws bit 2, so having both gives 3.
    EXPECT_EQ(a.throwDir, 3);
    EXPECT_FLOAT_EQ(a.sideDamage, 40);
    EXPECT_FLOAT_EQ(a.backDamage, 50);
    EXPECT_TRUE(a.reboundWall && a.penetrationWall && a.penetrationEnemy);
    EXPECT_FLOAT_EQ(a.damagePer, 120);
    EXPECT_FLOAT_EQ(a.criticalChancePer, 10);
    EXPECT_FLOAT_EQ(a.criticalDamage, 150);
    EXPECT_FLOAT_EQ(a.reloadSpeedPer, 200);
    EXPECT_FLOAT_EQ(a.poisonTime, 3.5f);
    EXPECT_FLOAT_EQ(a.poisonDamage, 10);
    EXPECT_FLOAT_EQ(a.explosion, 0) << "explosion changes nothing";

    // The reload follows the new reload speed: half of the two-second term.
    player->OnAttack({0, 0, 0.5f});  // nobody near: nothing
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 5});
    // The same call now has a rival five units ahead and starts an attack. Reload speed 200 %
    // divides the term: 2 x 100 / 200 = 1.
    player->OnAttack({0, 0, 0.5f});
    EXPECT_FLOAT_EQ(player->attackStartTime, 1);

    // The model's rebuild is the only reset.
    player->CreateCharacter(false);
    EXPECT_FLOAT_EQ(player->weaponAbility->damagePer, 100);
    EXPECT_EQ(player->weaponAbility->throwDir, 0);
    (void)rival;
}

// A level's value replaces the one before, 40 then 50, and is not added to it.
TEST_F(SkillTest, TakingASkillAgainReadsTheNextLevelAndKeepsTheSideBit) {
    AddSkill(Skill::weaponThrowSide, 10, {{40, 0}, {50, 0}});  // no text: the title says so
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    player->UseSkill(Skill::weaponThrowSide);
    player->UseSkill(Skill::weaponThrowSide);
    EXPECT_EQ(player->skillList.Find(Skill::weaponThrowSide)->level, 2);
    // The direction is set as a bit. Adding 1 a second time would give 2, which stands for the
    // back throw.
    EXPECT_EQ(player->weaponAbility->throwDir, 1) << "no third side weapon";
    EXPECT_FLOAT_EQ(player->weaponAbility->sideDamage, 50);
    EXPECT_EQ(hud->selectSkillInfoDesc, "NoName\n40% -> 50%");

    // Beyond the table's levels nothing changes and nothing is said.
    hud->selectSkillInfoDesc.clear();
    player->UseSkill(Skill::weaponThrowSide);
    // The level counter goes on past the table's two rows, while the modifier stays at the last
    // value found.
    EXPECT_EQ(player->skillList.Find(Skill::weaponThrowSide)->level, 3);
    EXPECT_FLOAT_EQ(player->weaponAbility->sideDamage, 50);
    EXPECT_TRUE(hud->selectSkillInfoDesc.empty());

    // A skill the skill table lacks has no title at all.
    tables->SkillList.Clear();
    // Applies level 1 directly, without touching the level counter. The ability rows are a
    // separate table and survive the Clear above, so the value drops from 50 back to 40 even
    // though the title is gone.
    player->ApplySkill(Skill::weaponThrowSide, 1);
    EXPECT_EQ(hud->selectSkillInfoDesc, "50% -> 40%");

    // Levels start again after Ready; the modifiers gained stay.
    player->Ready(true);
    EXPECT_TRUE(player->skillList.empty());
    EXPECT_FLOAT_EQ(player->weaponAbility->sideDamage, 40);
}

// Each level replaces HPAdd, and the current HP moves by the difference between the new and the
// old bonus. First 200 x 15 % = 30, giving 230; then 25, giving 230 - 5 = 225.
TEST_F(SkillTest, MaxHPGrowsByTheWholeNumberOfTheBonusAndKeepsTheCap) {
    AddSkill(Skill::increaseMaxHP, 10, {{115, 0}, {112.5f, 0}, {180, 0}});
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    player->UseSkill(Skill::increaseMaxHP);
    EXPECT_FLOAT_EQ(player->HPAdd, 30);
    EXPECT_FLOAT_EQ(player->GetHP(), 230) << "the bonus is added to the current HP";
    player->UseSkill(Skill::increaseMaxHP);
    EXPECT_FLOAT_EQ(player->HPAdd, 25) << "200 x 12.5 % rounded down";
    EXPECT_FLOAT_EQ(player->GetHP(), 225);
    player->Attacked(1, 100, true);
    player->UseSkill(Skill::increaseMaxHP);
    EXPECT_FLOAT_EQ(player->HPAdd, 160);
    // The hit left 125 HP, and the bonus rises from 25 to 160: 125 + 135 = 260. The damage taken
    // is kept, so the fighter is not filled up to its new maximum of 360.
    EXPECT_FLOAT_EQ(player->GetHP(), 260);
    EXPECT_EQ(hud->selectSkillInfoDesc, "NoName\n112.5% -> 180%");
}

TEST_F(SkillTest, MoveSpeedTakenWhileSlowedKeepsTheSlowShare) {
    AddSkill(Skill::moveSpeed, 10, {{120, 0}});
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    // Two seconds at 50 %: the speed falls from 5 to 2.5.
    player->SetSlow(2, 50);
    ASSERT_FLOAT_EQ(player->currentSpeed, 2.5f);
    player->UseSkill(Skill::moveSpeed);
    // The skill's 120 % is stored as an increase over the base, 5 x 20 % = 1. The slowed speed is
    // then worked out again from 5 + 1, at the share in force.
    EXPECT_FLOAT_EQ(player->addSpeed, 1);
    EXPECT_FLOAT_EQ(player->currentSpeed, 3) << "6 x 2.5 / 5";
    StepSeconds(2.1f);
    EXPECT_FLOAT_EQ(player->currentSpeed, 5) << "the slow's end restores the base speed alone";

    // A rival that is not slowed gets the whole increase at once: 5 + 1 = 6.
    PlayCharacter* rival = MakeReadyFighter(1, {10, 0, 0});
    rival->UseSkill(Skill::moveSpeed);
    EXPECT_FLOAT_EQ(rival->currentSpeed, 6);
}

// The first offer goes straight to the HUD; those made while it is open wait in the fighter's own
// selectSkillList. Taking a skill closes the open choice and brings up the front of that queue.
TEST_F(SkillTest, OffersQueueWhileAChoiceIsOpenAndFollowOneAnotherOldestFirst) {
    AddSkill(Skill::weaponDistance, 10, {{115, 0}});
    AddSkill(Skill::weaponSpeed, 10, {{115, 0}});
    AddSkill(Skill::moveSpeed, 10, {{115, 0}});
    AddSkill(Skill::increaseDamage, 10, {{115, 0}});
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    player->ShowSelectSkill();
    ASSERT_TRUE(hud->IsShowSelectSkill());
    // Copied, because UseSkill below replaces the HUD's list. The queued offer is copied for the
    // same reason: its entry leaves the queue.
    const std::vector<Skill> shown = hud->selectSkillList;
    EXPECT_EQ(shown.size(), 3u);
    player->ShowSelectSkill();
    player->ShowSelectSkill();
    ASSERT_EQ(player->selectSkillList.size(), 2u);
    const std::vector<Skill> second = player->selectSkillList[0];
    player->UseSkill(shown[0]);
    EXPECT_EQ(hud->selectSkillList, second) << "the oldest queued offer comes next";
    EXPECT_EQ(player->selectSkillList.size(), 1u);
}

// Creation alone is enough: neither ResetCharacter nor Ready is called. The skill has a title in
// the table, so the silent HUD comes from the fighter being a rival and not from missing text.
TEST_F(SkillTest, RivalsTakeTheirTableSkillsAtCreationWithoutAMessage) {
    AddSkill(Skill::increaseDamage, 10, {{112, 0}, {124, 0}}, "Power Up");
    GamePlayCharacterInfo info;
    info.team = PlayerID::red;
    info.playerIndex = 3;
    info.characterNo = 1;
    info.abilityInfo.CharacterLv = 1;
    info.abilityInfo.PlayLv = 1;
    // Skill numbers and levels are paired by position: 8 is increaseDamage, and its level 2 reads
    // the second row, 124, directly rather than 112 first.
    info.abilityInfo.Skill = {8, 0};
    info.abilityInfo.SkillLv = {2, 0};
    auto* rival = engine::Node::Create("Rival")->AddComponent<PlayCharacter>();
    rival->SetCharacterInfo(info);
    rival->CreateCharacter(true);
    EXPECT_FLOAT_EQ(rival->weaponAbility->damagePer, 124);
    EXPECT_TRUE(hud->selectSkillInfoDesc.empty());
}

}  // namespace
