/*
 * Shows one stage of the stage select and posts a start message when it is tapped. InitItem stores
 * the record and sets the fixed parts, name and picture; RefreshItem then works out the lock state
 * from the profile's progress. The tap does not repeat that calculation: it reads the active flags
 * of the overlays. RefreshItem therefore has to run after InitItem and again whenever progress
 * changes.
 */
#include "game/ui/UIScrollItem_Stage.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIMessageProcess.h"

namespace {
const engine::Registration<UIScrollItem_Stage> registration("UIScrollItem_Stage", [](auto& f) {
    f.Field("stageName", &UIScrollItem_Stage::stageName)
        .Field("stageImg", &UIScrollItem_Stage::stageImg)
        .Field("stepInfo", &UIScrollItem_Stage::stepInfo)
        .Field("unlockConditionDesc", &UIScrollItem_Stage::unlockConditionDesc)
        .Field("comingSoon", &UIScrollItem_Stage::comingSoon)
        .Field("Lock", &UIScrollItem_Stage::Lock)
        .Field("button", &UIScrollItem_Stage::button);
});

// Tests the node's own active flag, so a hidden parent does not make an overlay count as hidden.
// An unset node counts as not shown.
bool Shown(const engine::Ref<engine::Node>& node) {
    return node && node->activeSelf();
}
}  // namespace

void UIScrollItem_Stage::Awake() {
    // The item is a button itself unless the template names another.
    if (!button) button = node().GetComponent<engine::ui::Button>();
    if (!button) return;
    engine::Ref<UIScrollItem_Stage> self(this);
    button->AddListener([self] {
        if (UIScrollItem_Stage* item = self.get()) item->OnSelect();
    });
}

// For "UI/Stage/Stage01" the name is "Stage01". If the atlas lacks it, the digits "01" are read as
// 1 and the result is "stage_1". A name that fits neither form is returned as it stands, without
// its folder.
std::string UIScrollItem_Stage::StageSprite(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::vector<std::string> names = engine::ui::SpriteAtlas::Names();
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    // The generated atlas names stage pictures stage_N where the tables say StageNN.
    const std::string prefix = "Stage";
    // The length tests protect stoi: at least one digit must follow the prefix, and at most four
    // keep the number well inside an int.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; }) &&
        name.size() - prefix.size() <= 4)
        return "stage_" + std::to_string(std::stoi(name.substr(prefix.size())));
    return name;
}

void UIScrollItem_Stage::InitItem(int index, std::shared_ptr<const TableStageInfo> record) {
    // This is the place in the list. Progress checks and the start message use info->StageNo
    // instead.
    stageNo = index;
    info = std::move(record);
    if (!info) return;
    if (stageName) stageName->SetText(info->Name);
    if (stageImg) stageImg->sprite = StageSprite(info->IMG);
}

void UIScrollItem_Stage::RefreshItem() {
    node().SetLocalScale({1, 1, 1});
    if (stepInfo) stepInfo->SetText("");
    if (!info) return;
    UserDataManager* profile = UserDataManager::instance();
    // Without a profile the player counts as being on stage 1.
    const int current = profile ? profile->GetCurrentStageNo() : 1;
    // Each branch below sets all the overlays together, so none is left over from an earlier
    // refresh.
    auto overlays = [this](bool lock, bool unlockDesc, bool soon) {
        SetActive(Lock, lock);
        // A stage that cannot be started yet shows its picture greyed under the lock.
        if (stageImg)
            stageImg->material = lock ? engine::ui::UIMaterial::GrayScale : engine::ui::UIMaterial::Default;
        if (unlockConditionDesc) unlockConditionDesc->node().SetActive(unlockDesc);
        SetActive(comingSoon, soon);
    };
    // Tested before progress, so a stage that is not open reads "coming soon" even if the player
    // has got that far.
    if (info->IsOpen != 1) {
        overlays(true, false, true);
    } else if (current < info->StageNo) {
        // With the profile on stage 3, stage 4 lands here and shows its unlock condition, while
        // stages 1 to 3 fall through to the open case.
        overlays(true, true, false);
    } else {
        overlays(false, false, false);
        // Only the current stage shows progress, for example "5/20"; stages already passed keep
        // the empty text set at the top. Without tables the total reads 0.
        if (info->StageNo == current && stepInfo && profile) {
            TableManager* tables = TableManager::instance();
            const int steps = tables ? tables->GetStageStepCount(info->StageNo) : 0;
            stepInfo->SetText(std::to_string(profile->GetCurrentStageStep()) + "/" + std::to_string(steps));
        }
    }
}

bool UIScrollItem_Stage::IsSelectable() const {
    return info && !Shown(Lock) && !Shown(comingSoon);
}

void UIScrollItem_Stage::OnSelect() {
    // This test also guarantees that info is set for the message below.
    if (!IsSelectable()) return;
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->ProcessMessage(UIMessage(UIMessageDefine::StartPlay, info->StageNo));
}
