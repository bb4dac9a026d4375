#include "game/combat/SkillManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Sprite.h"

namespace {
const engine::Registration<SkillManager> reg("SkillManager", [](auto& f) {
    f.Field("skillIconPath", &SkillManager::skillIconPath);
});
}  // namespace

void SkillManager::InitAllSkillList() {
    // TODO(impl)
}

std::vector<SkillType> SkillManager::GetSkillType(int count) {
    // TODO(impl)
    (void)count;
    return {};
}

std::vector<SkillType>& SkillManager::GetSkillType2(int count) {
    // TODO(impl)
    (void)count;
    return listResult;
}

std::shared_ptr<engine::Sprite> SkillManager::GetImage(int skillNo) const {
    // TODO(impl)
    (void)skillNo;
    return nullptr;
}
