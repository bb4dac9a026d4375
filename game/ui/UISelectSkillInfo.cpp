/*
 * Shows one skill card, flicking through a few random skills before it settles on the real one.
 * SetInfo stores the real skill before the roulette starts, and OnSelect posts that stored value,
 * so a tap during the flicker still chooses the card's own skill. ShowSkill does the drawing for
 * both the roulette and the immediate case. At most one roulette runs per card, tracked by
 * rouletteCo.
 */
#include "game/ui/UISelectSkillInfo.h"

#include <array>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIMessageProcess.h"

namespace {
const engine::Registration<UISelectSkillInfo> registration("UISelectSkillInfo", [](auto& f) {
    f.Field("skillName", &UISelectSkillInfo::skillName)
        .Field("skillIcon", &UISelectSkillInfo::skillIcon)
        .Field("cardImage", &UISelectSkillInfo::cardImage)
        .Field("button", &UISelectSkillInfo::button);
});

// Position carries meaning: skill number n has its name at index n - 1, so inserting or reordering
// entries renames skills.
constexpr std::array<const char*, 16> kSkillNames{
    "weaponDistance",  "weaponSpeed",     "moveSpeed",         "weaponSize",
    "weaponThrowSide", "weaponThrowBack", "weaponReboundWall", "increaseDamage",
    "increaseMaxHP",   "criticalChance",  "penetrationWall",   "penetrationEnemy",
    "reloadSpeed",     "poison",          "explosion",         "weaponCount"};

// How many random skills flicker past before the card stops on its own.
constexpr int kRouletteCount = 3;
}  // namespace

std::string UISelectSkillInfo::SkillName(SkillType skillNo) {
    const int n = static_cast<int>(skillNo);
    // 1 gives "weaponDistance" and 16 gives "weaponCount"; 0 or 17 falls outside the table and is
    // returned as digits.
    if (n >= 1 && n <= static_cast<int>(kSkillNames.size())) return kSkillNames[static_cast<size_t>(n - 1)];
    return std::to_string(n);
}

void UISelectSkillInfo::Awake() {
    if (!button) return;
    engine::Ref<UISelectSkillInfo> self(this);
    button->AddListener([self] {
        if (self) self->OnSelect();
    });
}

void UISelectSkillInfo::SetInfo(SkillType skillNo, const RandomSkills& randomSkills) {
    skill = skillNo;
    // Without a source of random skills the list holds just the real one, which is then shown with
    // no flicker.
    rouletteList = randomSkills ? randomSkills(kRouletteCount) : std::vector<SkillType>{};
    rouletteList.push_back(skillNo);
    if (rouletteCo) StopRoutine(rouletteCo);
    // The hidden case below returns without starting a routine, so the handle must not keep
    // pointing at the stopped one.
    rouletteCo = {};
    // A card on a hidden panel cannot run its roulette: it shows the real skill at once.
    if (!node().activeInHierarchy()) {
        ShowSkill(skillNo);
        return;
    }
    // The routine takes its list by value, so a later SetInfo can refill rouletteList without
    // disturbing it.
    rouletteCo = StartRoutine(Roulette(rouletteList));
}

engine::Routine UISelectSkillInfo::Roulette(std::vector<SkillType> list) {
    for (size_t i = 0; i < list.size(); ++i) {
        // The first skill appears without a wait. Three random skills and the real one therefore
        // take three waits.
        if (i > 0) co_await engine::Wait(kRouletteStep);
        ShowSkill(list[i]);
    }
    rouletteCo = {};
}

void UISelectSkillInfo::ShowSkill(SkillType skillNo) {
    // The built-in name remains only if the tables or the skill's row are missing. A row whose
    // word is not found gives "NoData", and without a profile the language is English.
    std::string name = SkillName(skillNo);
    std::string icon;
    if (TableManager* tables = TableManager::instance()) {
        if (const TableSkillInfo* row = tables->GetSkillInfo(skillNo)) {
            UserDataManager* profile = UserDataManager::instance();
            const LanguageType language = profile ? profile->GetLanguageType() : LanguageType::ENG;
            const LanguageInfo* word = tables->GetLanguageWord(row->Name, language);
            name = word ? word->Text : "NoData";
            icon = row->Icon;
        }
    }
    if (skillName) skillName->SetText(name);
    // A skill without an icon leaves the previous picture on the card.
    if (cardImage && !icon.empty()) cardImage->sprite = icon;
}

void UISelectSkillInfo::OnSelect() {
    // Posts the stored skill, not the one currently drawn.
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->ProcessMessage(UIMessage(UIMessageDefine::SelectSkill, static_cast<int32_t>(skill)));
}
