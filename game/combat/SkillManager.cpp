/*
 * Draws random skills from the skill table and serves their icons. Init hooks the icon build to
 * the tables and also runs it at once when they are already filled. GetSkillType draws by the
 * weight in Prob, GetSkillType2 gives every skill the same chance, and neither returns a table
 * entry twice in one call. Both rebuild their working lists from the table on each call, so no
 * draw affects a later one.
 */
#include "game/combat/SkillManager.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"
#include "engine/render/Sprite.h"
#include "game/data/TableManager.h"

namespace {
const engine::Registration<SkillManager> reg("SkillManager", [](auto& f) {
    f.Field("skillIconPath", &SkillManager::skillIconPath);
});
}  // namespace

void SkillManager::Init() {
    TableManager* tables = TableManager::instance();
    if (!tables) return;
    engine::Ref<SkillManager> self(this);
    tables->InitAllSkillList = [self] {
        if (self) self->InitAllSkillList();
    };
    // The tables are read once at start-up, usually before the match scene makes this manager.
    if (!tables->SkillList.empty()) InitAllSkillList();
}

void SkillManager::InitAllSkillList() {
    skillIconList.clear();
    TableManager* tables = TableManager::instance();
    if (!tables) return;
    for (const auto& [no, info] : tables->SkillList) {
        const std::string file = "Skill" + engine::FormatD(static_cast<int>(no), 2);
        // A missing icon keeps its place, so the icons still line up with the skill numbers.
        skillIconList.push_back(
            engine::Sprite::Find(skillIconPath.empty() ? file : skillIconPath + "/" + file));
    }
}

std::vector<SkillType> SkillManager::GetSkillType(int count) {
    std::vector<SkillType> result;
    getListTemp.clear();
    int sum = 0;
    if (TableManager* tables = TableManager::instance()) {
        for (const auto& [no, info] : tables->SkillList) {
            sum += info->Prob;
            getListTemp.push_back({no, info->Prob, sum});
        }
    }
    // With weights 5, 3 and 2 the totals are 5, 8 and 10. A draw of 6 passes the first and takes
    // the second; sum drops to 7 and the totals left are 5 and 7. Entries of weight 0 are never
    // taken, so the result can be shorter than count.
    for (int i = 0; i < count; ++i) {
        const int c = sum > 0 ? engine::Random::Range(0, sum) : 0;
        for (size_t k = 0; k < getListTemp.size(); ++k) {
            if (c >= getListTemp[k].probTotal) continue;
            const int weight = getListTemp[k].prob;
            result.push_back(getListTemp[k].type);
            getListTemp.erase(getListTemp.begin() + static_cast<std::ptrdiff_t>(k));
            sum -= weight;
            // The running totals after the removed entry lose its weight.
            for (size_t j = k; j < getListTemp.size(); ++j) getListTemp[j].probTotal -= weight;
            break;
        }
    }
    return result;
}

std::vector<SkillType>& SkillManager::GetSkillType2(int count) {
    listResult.clear();
    getListTemp2.clear();
    if (TableManager* tables = TableManager::instance())
        for (const auto& [no, info] : tables->SkillList) getListTemp2.push_back(no);
    // Asking for more skills than the table holds returns them all, in random order.
    const int draws = std::min(count, static_cast<int>(getListTemp2.size()));
    for (int i = 0; i < draws; ++i) {
        const int pick = engine::Random::Range(0, static_cast<int>(getListTemp2.size()));
        listResult.push_back(getListTemp2[static_cast<size_t>(pick)]);
        getListTemp2.erase(getListTemp2.begin() + pick);
    }
    // This is the member list itself, so the next call overwrites what the caller holds.
    return listResult;
}

std::shared_ptr<engine::Sprite> SkillManager::GetImage(int skillNo) const {
    // Skill 1 sits at index 0, which relies on table numbers running from 1 without gaps.
    if (skillNo < 1 || skillNo > static_cast<int>(skillIconList.size())) return nullptr;
    return skillIconList[static_cast<size_t>(skillNo - 1)];
}
