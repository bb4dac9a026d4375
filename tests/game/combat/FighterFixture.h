/*
 * Builds a small game world in which fighters can be stepped frame by frame and checked. SetUp
 * writes templates to temporary content, fills the tables and managers and installs FakeMatch,
 * which owns a FakeArena. MakeFighter then builds a fighter on that data and enters it in
 * match.live, where the fake match looks fighters up. The fakes decide very little and mostly
 * record calls, so a test steps the world and reads the records back. TearDown must undo the
 * global hooks, because they outlive a single test.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../support/TempContent.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "game/combat/DropItem.h"
#include "game/combat/IArenaRules.h"
#include "game/combat/ICharacterBrain.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"
#include "game/data/TableManager.h"
#include "game/matchinfo/GamePlayConfig.h"
#include "game/presentation/CharacterList.h"
#include "game/presentation/CharacterRenderer.h"
#include "game/presentation/EffectManager.h"
#include "game/presentation/NPCList.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"
#include "tests/support/FreshGame.h"

// An arena whose battle area is a circle that either shrinks (is shown) or not yet.
class FakeArena : public IArenaRules {
public:
    // Measures on the ground plane, ignoring height, and the border itself counts as inside. The
    // margin narrows the circle: with radius 10 and margin 2, a point 9 from the centre is out.
    // Until shrinking is set, every point is inside.
    bool CheckBattleAreaIn(const engine::Vec3& p, float margin) const override {
        if (!shrinking) return true;
        return glm::length(engine::Vec2(p.x - center.x, p.z - center.z)) <= radius - margin;
    }
    engine::Vec3 GetBattleAreaCenterPos() const override { return center; }
    engine::Vec3 GetPlayerSpawnPostion() override { return spawn; }
    // Only notes the gem and leaves its node alone, so a test can still inspect a gem that has
    // been taken.
    void RemoveDropItem(DropItem& item) override { removed.push_back(&item); }
    bool GetUseCharacterScale() const override { return useCharacterScale; }

    // Off by default, so a fighter may stand anywhere without losing health to the area until a
    // test turns it on.
    bool shrinking = false;
    engine::Vec3 center{0, 0, 0};
    float radius = 10;
    // Returned unchanged for each respawn; a test moves it to see that the fighter really goes
    // there.
    engine::Vec3 spawn{0, 0, 0};
    bool useCharacterScale = true;
    std::vector<DropItem*> removed;
};

// A match that knows its fighters and writes down what they report.
class FakeMatch : public IMatchRules {
public:
    PlayCharacter* GetMyCharacter() override { return my.get(); }
    GamePlayState GetCurrentState() const override { return state; }
    const std::vector<engine::Ref<PlayCharacter>>& GetCharacterListLive() const override { return live; }
    // Returns the first live entry with this index, so indices should be unique within a test. An
    // index nobody has, such as -1 for damage without an attacker, gives null.
    PlayCharacter* GetPlayCharacter(int index) override {
        for (auto& c : live)
            if (c && c->GetPlayerIndex() == index) return c.get();
        return nullptr;
    }
    // Skips empty entries, the asker, fighters that cannot be detected and the dead. The best
    // distance starts at maxDistance, which makes the limit inclusive: with 100, a rival at
    // exactly 100 is found and one at 150 is not. Returns null if nobody qualifies.
    PlayCharacter* GetNearestCharacter(PlayCharacter& me, float maxDistance) override {
        PlayCharacter* best = nullptr;
        float bestDistance = maxDistance;
        for (auto& c : live) {
            if (!c || c.get() == &me || !c->IsDetectable() ||
                c->GetCurrentState() == PlayCharacter::CharacterState::die)
                continue;
            const float d = glm::length(c->node().position() - me.node().position());
            // Of two fighters equally far away the later one in the list wins, because an equal
            // distance replaces the best so far.
            if (d <= bestDistance) best = c.get(), bestDistance = d;
        }
        return best;
    }
    PlayCharacter* GetNearestCharacterOnly(PlayCharacter& me, float maxDistance) override {
        return GetNearestCharacter(me, maxDistance);
    }
    PlayCharacter* GetMaxGemCharacter(PlayCharacter&) override { return nullptr; }
    DropItem* GetNearestGem(const engine::Vec3&, float) override { return nullptr; }
    // Keeps the victim with the killer's index, -1 meaning nobody. The victim stays in live, which
    // is why the searches have to check for the dead themselves.
    void Die(PlayCharacter& character, int enemy) override { deaths.emplace_back(&character, enemy); }
    void Respawned(PlayCharacter&) override { ++respawned; }
    void CheckHealer() override { ++healer; }
    void CheckAbility() override { ++ability; }
    void EnterNextStep() override { ++nextStep; }
    IArenaRules* GetCurrentStage() override { return &arena; }

    // Held by value, so a test can change the battle area through match.arena at any moment.
    FakeArena arena;
    engine::Ref<PlayCharacter> my;
    std::vector<engine::Ref<PlayCharacter>> live;
    // Starts in play because Respawn does nothing in other states such as gameend.
    GamePlayState state = GamePlayState::play;
    std::vector<std::pair<PlayCharacter*, int>> deaths;
    int respawned = 0, healer = 0, ability = 0, nextStep = 0;
};

// A brain that writes down what its fighter tells it.
class FakeBrain : public engine::Component, public ICharacterBrain {
public:
    void InitInfo(PlayCharacter& my) override { fighter = &my; }
    void SetEnable(bool flag) override { enabledFlag = flag; }
    void SetPause(bool flag) override { paused = flag; }
    void OnAttackEnd() override { ++attackEnds; }
    void OnAttackCancel() override { ++attackCancels; }
    std::string GetDebugInfo() override { return "thinking"; }

    // Set by InitInfo; empty until the fighter introduces itself.
    engine::Ref<PlayCharacter> fighter;
    bool enabledFlag = false, paused = false;
    int attackEnds = 0, attackCancels = 0;
};

// Fighters built from a small model template, with the tables, tuning, HUD and effect pool they
// read, and a fake match installed.
class FighterFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    // The order matters: layers and content come first, then the hooks, the tables and the
    // managers that use them. The step at the end gives the managers one frame before the test
    // body makes a fighter.
    void SetUp() override {
        engine::Layers::Define(8, "CharacterNormal");
        engine::Layers::Define(9, "Wall");
        WriteContent();
        IMatchRules::Install(&match);
        // Ignores the number asked for, so whichever brain is looked up is the template holding a
        // FakeBrain.
        ICharacterBrain::TemplateLookup() = [](int) { return std::string("TestBrain"); };

        tables = TableManager::GetOrCreate();
        // Characters 1 and 2 share the same values, 200 health, 20 damage and speed 5, so tests
        // with either can use the same numbers.
        for (int no : {1, 2}) {
            auto info = std::make_shared<TableCharacterInfo>();
            info->No = no;
            tables->CharacterList.Set(no, info);
            auto ability = std::make_shared<TableCharacterAbilityInfo>();
            ability->No = no, ability->Lv = 1, ability->hp = 200, ability->damage = 20,
            ability->moveSpeed = 5;
            tables->CharacterAbilityList[no].push_back(ability);
            // What each play level adds on being reached, indexed by level minus one, with nothing
            // for level 1. The rows are steps, not totals: gaining level 3 gives 200 + 20 = 220
            // health, and gaining level 4 later adds 40 more for 260.
            const float adds[][3] = {{0, 0, 0}, {10, 1, 0.5f}, {20, 2, 0.5f}, {40, 4, 0.5f}};
            for (int lv = 1; lv <= 4; ++lv) {
                auto row = std::make_shared<TableCharacterAbilityPlayInfo>();
                row->No = no, row->Lv = lv;
                row->addHp = adds[lv - 1][0];
                row->addDamage = adds[lv - 1][1];
                row->addMoveSpeed = adds[lv - 1][2];
                tables->CharacterAbilityPlayList[no].push_back(row);
            }
        }
        // Experience at which each level begins: 99 is still level 1, 100 is level 2, and 260 lies
        // between 250 and 500, so it means level 3.
        tables->PlayLvExpList.Set(1, 0);
        tables->PlayLvExpList.Set(2, 100);
        tables->PlayLvExpList.Set(3, 250);
        tables->PlayLvExpList.Set(4, 500);

        config = Manager<GamePlayConfig>("GamePlayConfig", [](GamePlayConfig& c) {
            c.playerGemAmount = 1;
            c.gemExpInPlay = 30;
            c.enemyExpInPlay = 60;
            c.characterScaleGemMin = 1;
            c.characterScaleGemMax = 11;
            c.characterScaleByGemMax = 2;
            c.characterDamageByGemMax = 0.5f;
            c.characterHPByGemMax = 1;
        });
        // The order of this list matters: character number 1 is the knife thrower and number 2 the
        // lobber.
        Manager<CharacterList>("CharacterList", [](CharacterList& c) {
            c.characterList = {{"TestFighter"}, {"TestLobber"}};
        });
        Manager<NPCList>("NPCList", [](NPCList& c) { c.npcList = {{"TestNPC"}}; });
        // These names must match the effect templates that WriteContent makes from the same words
        // with "Fx_" in front.
        Manager<EffectManager>("EffectManager", [](EffectManager& m) {
            for (const char* fx : {"Fx_PlayerHit01", "Fx_PlayerDieCloud", "Fx_SpawnCloud", "Fx_IceSlow",
                                   "Fx_Heal", "Fx_Poison"})
                m.EffectList.push_back({fx});
        });
        // Made before the UIManager, whose set-up function copies the pointer through the captured
        // this.
        hud = engine::Node::Create("UI_Play")->AddComponent<UIPlay>();
        Manager<UIManager>("UIManager", [this](UIManager& ui) { ui.UI_Play = hud; });

        // One shared material, so a test can recognise the invulnerable look by comparing pointers
        // instead of colours.
        immortalLook = std::make_shared<engine::Material>();
        immortalLook->name = "immortal";
        CharacterRenderer::SetImmortalMaterial(immortalLook);
        Step(1);
    }

    // Resets what lives outside the fixture. The match in particular is a member that dies with
    // the fixture, so it has to be uninstalled here or the global hook would point at a destroyed
    // object.
    void TearDown() override {
        CharacterRenderer::SetImmortalMaterial(nullptr);
        IMatchRules::Uninstall(&match);
        ICharacterBrain::TemplateLookup() = nullptr;
        ICharacterBrain::PlayerTemplate().clear();  // a test that played itself leaves no autoplay behind
    }
    // Null when the fighter has no brain or one of another type, so check the result before using
    // it.
    FakeBrain* BrainOf(PlayCharacter* f) { return dynamic_cast<FakeBrain*>(f->AICharacterIns.get()); }

    // A manager on its own node, its designer fields set before it wakes.
    template <class T, class F>
    T* Manager(const char* name, F setUp) {
        engine::Node* n = engine::Node::Create(name);
        // While the node is inactive the component does not wake, which gives setUp its chance;
        // switching the node on is what wakes it.
        n->SetActive(false);
        T* t = n->AddComponent<T>();
        setUp(*t);
        n->SetActive(true);
        return t;
    }

    // The files refer to one another by name: models to clips and weapons, the lists in SetUp to
    // models and effects. Renaming one here means renaming it everywhere it is used.
    void WriteContent() {
        content.Write("anims/t_stand.json", R"({"name": "t_stand", "length": 1, "loop": true})");
        content.Write("anims/t_move.json", R"({"name": "t_move", "length": 1, "loop": true})");
        // The throw event at 0.2 s falls on frame 12 and the clip ends on frame 30, so tests step
        // 14 frames to see a weapon leave the hand.
        content.Write(
            "anims/t_attack.json",
            R"({"name": "t_attack", "length": 0.5, "events": [{"time": 0.2, "name": "OnAnimThrow"}]})");
        // A pattern for snprintf whose two %s take the model's name and its weapon, in that order.
        // The clips are picked by their place in the list, so t_attack has to stay fourth. A
        // literal percent sign added here would have to be doubled.
        const char* model = R"({"name": "%s", "scale": [1.2, 1.2, 1.2],
            "components": [{"Animation": {}},
              {"CharacterAnimation": {"animation": ["t_stand", "t_move", "t_stand", "t_attack", "t_stand",
                                                    "t_stand", "t_stand", "t_stand"]}},
              {"CharacterRenderer": {}},
              {"CapsuleCollider": {"center": [0, 0.8, 0], "radius": 0.4, "height": 1.6}},
              {"PlayCharacterAttribute": {"WeaponProjectile": "%s", "WeaponThrowDistance": 6,
                                          "WeaponThrowHeight": 1, "WeaponThrowTerm": 2}}],
            "children": [{"name": "Body", "components": [{"MeshRenderer": {"mesh": "primitive:capsule", "material": "default"}}]},
                         {"name": "Shadow", "components": [{"MeshRenderer": {"mesh": "primitive:disc", "material": "default"}}]}]})";
        char buffer[2048];
        for (auto [name, weapon] :
             {std::pair{"TestFighter", "TestKnife"}, {"TestNPC", "TestKnife"}, {"TestLobber", "TestPot"}}) {
            // The size limit protects the buffer, but a model grown beyond 2047 characters would
            // be cut off and no longer be valid JSON.
            std::snprintf(buffer, sizeof buffer, model, name, weapon);
            content.Write(std::string("templates/") + name + ".json", buffer);
        }
        // A long range keeps a landed pot lying for 40 / 12 s, longer than any fighter test needs.
        content.Write("templates/TestPot.json", R"({"name": "TestPot",
            "components": [{"WeaponThrow": {"throwType": 1, "speed": 12, "distance": 40}}]})");
        content.Write("templates/TestBrain.json",
                      R"({"name": "TestBrain", "components": [{"FakeBrain": {}}]})");
        // The scale of 0.5 lets tests tell a template's own size from an enlarged one: a weapon
        // size of 150 gives 0.75.
        content.Write("templates/TestKnife.json", R"({"name": "TestKnife", "scale": 0.5,
            "components": [{"WeaponThrow": {"throwType": 0, "speed": 10, "distance": 8}}]})");
        for (const char* fx : {"PlayerHit01", "PlayerDieCloud", "SpawnCloud", "IceSlow", "Heal", "Poison"})
            content.Write(std::string("templates/Fx_") + fx + ".json",
                          std::string(R"({"name": "Fx_)") + fx +
                              R"(", "components": [{"Effect": {"effectType": ")" + fx + R"("}}]})");
    }

    // A fighter as the match builds one at the start of a step: described, modelled, reset.
    PlayCharacter* MakeFighter(int index, const engine::Vec3& position, PlayerID team = PlayerID::red,
                               int characterNo = 1) {
        engine::Node* n = engine::Node::Create("Fighter" + std::to_string(index));
        n->SetPosition(position);
        auto* fighter = n->AddComponent<PlayCharacter>();
        GamePlayCharacterInfo info;
        // Index 0 is the player and is blue whatever team is passed in.
        info.team = index == 0 ? PlayerID::blue : team;
        info.playerIndex = index;
        info.characterNo = characterNo;
        info.nickName = "F" + std::to_string(index);
        // Levels of 1 select the first rows of the tables filled in SetUp, so a new fighter has
        // 200 health and no bonus.
        info.abilityInfo.CharacterLv = 1;
        info.abilityInfo.PlayLv = 1;
        // Each of these calls needs the one before it: the description says which model to build,
        // and the reset needs a built model.
        fighter->SetCharacterInfo(info);
        fighter->CreateCharacter(true);
        fighter->ResetCharacter(true);
        // Registered last, so the match never sees a half-built fighter. Index 0 also becomes the
        // match's own character.
        match.live.emplace_back(fighter);
        if (index == 0) match.my = fighter;
        return fighter;
    }
    // Show begins the spawn invulnerability and Ready ends it, so the fighter returned can attack
    // and be hurt at once. It is the default character; for a lobber call MakeFighter with number
    // 2 and then these two.
    PlayCharacter* MakeReadyFighter(int index, const engine::Vec3& position, PlayerID team = PlayerID::red) {
        PlayCharacter* f = MakeFighter(index, position, team);
        f->Show();
        f->Ready(true);
        return f;
    }

    engine::Node* Wall(const engine::Vec3& position, const engine::Vec3& size = {0.3f, 3, 0.3f}) {
        engine::Node* n = engine::Node::Create("Wall");
        // Layer 9 is the one SetUp defined as "Wall".
        n->SetLayer(9);
        n->SetPosition(position);
        n->AddComponent<engine::BoxCollider>()->size = size;
        return n;
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(kFrame);
    }
    // Adding a half rounds to the nearest frame: 0.55 s is 33 frames. Plain truncation could lose
    // a frame when the product lands just below a whole number.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }

    // Declared first and so destroyed last: the game outlasts the content, the match and the
    // material declared after it.
    FreshGame fresh;
    TempContent content;
    FakeMatch match;
    TableManager* tables = nullptr;
    GamePlayConfig* config = nullptr;
    UIPlay* hud = nullptr;
    std::shared_ptr<engine::Material> immortalLook;
};
