/*
 * Lends a pooled character model to a UI screen and takes it back. Show fetches the model, places
 * it under the anchor, starts its animation and sets its layer and sorting; Return undoes the
 * sorting and hands it to the pool. The caller holds the reference in between and must give both
 * calls the same raise flag, as nothing here records it.
 */
#include "game/ui/FighterShowcase.h"

#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponent.h"
#include "game/core/SceneObjectPool.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/CharacterList.h"

namespace FighterShowcase {

engine::Node* Show(int no, engine::Node* anchor, engine::Vec3 scale, bool raiseSorting) {
    CharacterList* models = CharacterList::instance();
    SceneObjectPool* pool = SceneObjectPool::GetOrCreate();
    int index = no - 1;
    // Fighter 1 is list entry 0: with 3 models, 1 to 3 pass while 0 and 4 are refused.
    if (!models || !pool || !anchor || index < 0 || index >= static_cast<int>(models->GetList().size())) {
        engine::Log::Error("FighterShowcase: no model for fighter " + std::to_string(no));
        return nullptr;
    }
    engine::Node* model = pool->GetItem(models->GetList()[static_cast<size_t>(index)]);
    if (!model) return nullptr;
    model->SetParent(anchor, false);
    model->SetLocalPosition({0, 0, 0});
    model->SetLocalEulerAngles({0, -180, 0});
    model->SetLocalScale(scale);
    model->SetActive(true);
    if (auto* anim = model->GetComponent<CharacterAnimation>()) anim->Play(0, 1);
    int ui = engine::Layers::NameToLayer("UI");
    for (auto* r : model->GetComponentsInChildren<engine::RenderComponent>(true)) {
        if (ui >= 0) r->node().SetLayer(ui);
        // Added rather than set, so the renderers keep their order among themselves: 2 and 5
        // become 12 and 15.
        if (raiseSorting) r->sortingOrder += 10;
    }
    return model;
}

void Return(engine::Ref<engine::Node>& model, bool raisedSorting) {
    if (model) {
        if (raisedSorting)
            for (auto* r : model->GetComponentsInChildren<engine::RenderComponent>(true))
                r->sortingOrder -= 10;
        if (SceneObjectPool* pool = SceneObjectPool::instance()) pool->ReturnItem(model.get());
    }
    // Cleared even when no pool exists, so the caller keeps no reference to a returned model.
    model.Reset();
}

}  // namespace FighterShowcase
