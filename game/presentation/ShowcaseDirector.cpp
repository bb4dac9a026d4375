/*
 * Lays out the fighter and NPC models in rows, adds weapons, gems and a ring, and keeps the scene
 * moving. Start places the models before the props, whose distance depends on the model count, and
 * before the routines, which work on the models and anims lists. Endless routines then cycle the
 * clips, fire the effects and blink the first model's invulnerable look, while Update shrinks the
 * ring.
 */
#include "game/presentation/ShowcaseDirector.h"

#include <algorithm>

#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/CharacterList.h"
#include "game/presentation/CharacterRenderer.h"
#include "game/presentation/Effect.h"
#include "game/presentation/EffectManager.h"
#include "game/presentation/NPCList.h"
#include "game/presentation/SoundManager.h"

namespace {
const engine::Registration<ShowcaseDirector> reg("ShowcaseDirector", [](auto& f) {
    f.Field("weapons", &ShowcaseDirector::weapons)
        .Field("battleArea", &ShowcaseDirector::battleArea)
        .Field("gem", &ShowcaseDirector::gem)
        .Field("spacing", &ShowcaseDirector::spacing)
        .Field("perRow", &ShowcaseDirector::perRow)
        .Field("clipInterval", &ShowcaseDirector::clipInterval)
        .Field("effectInterval", &ShowcaseDirector::effectInterval)
        .Field("statusTime", &ShowcaseDirector::statusTime)
        .Field("blinkInterval", &ShowcaseDirector::blinkInterval)
        .Field("ringStartRadius", &ShowcaseDirector::ringStartRadius)
        .Field("ringEndRadius", &ShowcaseDirector::ringEndRadius)
        .Field("ringShrinkTime", &ShowcaseDirector::ringShrinkTime)
        .Field("ringCenter", &ShowcaseDirector::ringCenter);
});

// One for each number in CharacterAnimType, 0 to 7.
constexpr int kClipCount = 8;
}  // namespace

void ShowcaseDirector::Start() {
    PlaceModels();
    PlaceProps();
    if (SoundManager* sound = SoundManager::instance()) sound->PlayBGPlay();
    StartRoutine(CycleClips());
    StartRoutine(FireEffects());
    // anims gains an entry with each placed model, so this asks whether there is a model to blink.
    if (!anims.empty()) StartRoutine(Blink());
}

void ShowcaseDirector::PlaceModels() {
    std::vector<engine::TemplateRef> all;
    if (CharacterList* list = CharacterList::instance()) all = list->GetList();
    if (NPCList* npcs = NPCList::instance())
        for (const auto& t : npcs->GetList()) all.push_back(t);

    // Rounds up, so a part-filled row counts: 10 models at 4 per row give (10 + 3) / 4 = 3 rows.
    int rows = (static_cast<int>(all.size()) + perRow - 1) / std::max(1, perRow);
    for (size_t i = 0; i < all.size(); ++i) {
        int row = static_cast<int>(i) / perRow;
        int col = static_cast<int>(i) % perRow;
        // The last row may be short and is centred on its own count: with 10 models at 4 per row,
        // row 2 holds min(4, 10 - 8) = 2.
        int inRow = std::min(perRow, static_cast<int>(all.size()) - row * perRow);
        engine::Node* model = engine::Instantiate(all[i].name, &node());
        if (!model) continue;
        // Centres the row on x = 0: four models at spacing 2 stand at -3, -1, 1 and 3. Odd rows
        // move a quarter of the spacing aside, here 0.5, so they do not line up with their
        // neighbours.
        float x = (col - (inRow - 1) * 0.5f) * spacing + (row % 2 ? spacing * 0.25f : 0);
        // Row 0 has the largest z and the last row stands at 0: with 3 rows at spacing 2, row 0 is
        // at 4.4.
        float z = (rows - 1 - row) * spacing * 1.1f;
        model->SetLocalPosition({x, 0, z});
        model->SetLocalEulerAngles({0, 180, 0});  // facing the camera
        models.emplace_back(model);
        // Added even when the model has no CharacterAnimation, which keeps anims and models on the
        // same index; CycleClips skips the empty entries.
        anims.emplace_back(model->GetComponent<CharacterAnimation>());
    }
}

void ShowcaseDirector::PlaceProps() {
    // One row step plus 0.6 beyond row 0: a count of 10 at 4 per row and spacing 2 gives 3 * 2 *
    // 1.1 + 0.6 = 7.2, against 4.4 for that row.
    float back =
        (static_cast<float>((modelCount() + perRow - 1) / std::max(1, perRow))) * spacing * 1.1f + 0.6f;
    for (size_t i = 0; i < weapons.size(); ++i) {
        engine::Node* w = engine::Instantiate(weapons[i].name, &node());
        if (!w) continue;
        // Centred like the models: three weapons stand at -1.4, 0 and 1.4.
        float x = (static_cast<float>(i) - (static_cast<float>(weapons.size()) - 1) * 0.5f) * 1.4f;
        w->SetLocalPosition({x, 1.0f, back});
        // Lobbed weapons show their landed look too.
        if (engine::Node* landed = w->FindChild("Child")) landed->SetActive(true);
    }
    if (gem) {
        for (int i = 0; i < 5; ++i) {
            engine::Node* g = engine::Instantiate(gem.name, &node());
            // Five gems from x = -6 to 6, on the opposite side of the models from the weapons.
            if (g) g->SetLocalPosition({-6.0f + i * 3.0f, 0, -3.4f});
        }
    }
    if (battleArea) {
        ring = engine::Instantiate(battleArea.name, &node());
        if (ring) ring->SetLocalPosition(ringCenter);
    }
}

void ShowcaseDirector::Update() {
    if (!ring) return;
    ringTime += engine::Time::deltaTime();
    if (ringShrinkTime > 0 && ringTime > ringShrinkTime + 1.0f) ringTime = 0;  // hold a second, then again
    // Capped at 1, so the ring keeps its end radius during the extra second. With a shrink time of
    // 4, t is 0.5 at 2 seconds, 1 from 4 to 5, and then starts over. A shrink time of zero or less
    // shows the end radius throughout.
    float t = ringShrinkTime > 0 ? std::min(1.0f, ringTime / ringShrinkTime) : 1.0f;
    float r = ringStartRadius + (ringEndRadius - ringStartRadius) * t;
    ring->SetLocalScale({r, 1, r});
}

// The clip number is the model's index plus the step, wrapped at eight: at step 6, model 3 plays
// clip 9 % 8 = 1.
engine::Routine ShowcaseDirector::CycleClips() {
    for (int step = 0;; ++step) {
        // Neighbours show different clips at once, so one picture shows all eight.
        for (size_t i = 0; i < anims.size(); ++i)
            if (CharacterAnimation* a = anims[i].get()) a->Play((static_cast<int>(i) + step) % kClipCount, 1);
        co_await engine::Wait(clipInterval);
    }
}

engine::Routine ShowcaseDirector::FireEffects() {
    using Type = EffectManager::EffectType;
    const Type oneShots[] = {Type::PlayerHit01, Type::PlayerHit02, Type::PlayerHit03, Type::PlayerDieCloud,
                             Type::SpawnCloud};
    const Type statuses[] = {Type::IceSlow, Type::Heal, Type::Poison};
    co_await engine::Wait(0.1f);
    for (;; ++round) {
        // Looked up again each round because the manager may have gone during the wait; without
        // one the routine ends.
        EffectManager* fx = EffectManager::instance();
        if (!fx) co_return;
        float n = static_cast<float>(std::size(oneShots));
        for (size_t i = 0; i < std::size(oneShots); ++i) {
            engine::Node* e = fx->GetEffect(oneShots[i]);
            if (!e) continue;
            // Offsets -5.2, -2.6, 0, 2.6 and 5.2 in the director's own space, turned into a world
            // position because the effect's parent is the manager.
            e->SetPosition(
                node().TransformPoint({(static_cast<float>(i) - (n - 1) * 0.5f) * 2.6f, 0.8f, -1.8f}));
            if (Effect* effect = e->GetComponent<Effect>()) effect->StartPlay(true);
        }
        // Status effects ride on models, like they do on fighters, and their owner takes them off.
        if (round % 3 == 0 && !models.empty()) {
            for (size_t i = 0; i < std::size(statuses); ++i) {
                // Steps of four spread the hosts out, and the modulo keeps small line-ups in
                // range: six models give hosts 1, 5 and 3.
                engine::Node* host = models[(i * 4 + 1) % models.size()].get();
                engine::Node* e = fx->GetEffect(statuses[i]);
                if (!e || !host) continue;
                e->SetParent(host, false);
                e->SetLocalPosition({0, 0.3f, 0});
                if (Effect* effect = e->GetComponent<Effect>()) effect->StartPlay(false);
                // StartPlay(false) sets no count-down, so this routine acts as the owner that
                // brings the effect back.
                StartRoutine(ReturnLater(e, statusTime));
            }
        }
        co_await engine::Wait(effectInterval);
    }
}

// Holds a Ref, not a bare pointer, because the effect may be destroyed along with its host during
// the wait. An inactive effect is left alone, as one already returned would be.
engine::Routine ShowcaseDirector::ReturnLater(engine::Ref<engine::Node> effect, float seconds) {
    co_await engine::Wait(seconds);
    if (effect && effect->activeSelf())
        if (EffectManager* fx = EffectManager::instance()) fx->ReturnEffect(effect.get());
}

// The component is looked up once and kept as a Ref: if the model goes away, the loop keeps
// running but changes nothing. The first pass switches the look on.
engine::Routine ShowcaseDirector::Blink() {
    CharacterRenderer* look =
        models.empty() || !models[0] ? nullptr : models[0]->GetComponent<CharacterRenderer>();
    engine::Ref<CharacterRenderer> ref(look);
    for (bool on = true;; on = !on) {
        if (CharacterRenderer* r = ref.get()) r->SetImmortal(on);
        co_await engine::Wait(blinkInterval);
    }
}
