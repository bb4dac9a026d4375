/*
 * Holds both the list of owned fighters and the behaviour of its entries. SetCharacterList gathers
 * the owned numbers and gives the first to the first entry, the second to the second, creating
 * entries when there are too few. Each entry gets its model from FighterShowcase and gives it back
 * there before showing another fighter. InitList merely prepares hidden entries in advance; the
 * list also grows without it.
 */
#include "game/ui/UIScrollView_LobbyCharacter.h"

#include "engine/core/Templates.h"
#include "game/data/TableManager.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/FighterShowcase.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIScrollItem_LobbyCharacter> itemRegistration(
    "UIScrollItem_LobbyCharacter", [](auto& f) {
        f.Field("characterPos", &UIScrollItem_LobbyCharacter::characterPos)
            .Field("characterLv", &UIScrollItem_LobbyCharacter::characterLv)
            .Field("UpgradeEnable", &UIScrollItem_LobbyCharacter::UpgradeEnable)
            .Field("button", &UIScrollItem_LobbyCharacter::button);
    });
const engine::Registration<UIScrollView_LobbyCharacter> listRegistration(
    "UIScrollView_LobbyCharacter", [](auto& f) {
        f.Field("contentsParent", &UIScrollView_LobbyCharacter::contentsParent)
            .Field("item", &UIScrollView_LobbyCharacter::item)
            .Field("leftCheck", &UIScrollView_LobbyCharacter::leftCheck)
            .Field("rightCheck", &UIScrollView_LobbyCharacter::rightCheck);
    });
}  // namespace

void UIScrollItem_LobbyCharacter::Awake() {
    if (!button) return;
    engine::Ref<UIScrollItem_LobbyCharacter> self(this);
    button->AddListener([self] {
        if (self) self->OnSelect();
    });
}

void UIScrollItem_LobbyCharacter::ReleaseModel() {
    // SetCharacter asks for a new model only if createCharacter tests empty after this call.
    FighterShowcase::Return(createCharacter, false);
}

void UIScrollItem_LobbyCharacter::SetCharacter(int no) {
    // Going from fighter 3 to 5 returns the old model first. Setting 3 again keeps the model and
    // only refreshes the level and upgrade mark.
    if (createCharacter && characterNo != no) ReleaseModel();
    if (!createCharacter)
        if (engine::Node* model = FighterShowcase::Show(
                no, characterPos.get(), {UIMain::kShowcaseScale, UIMain::kShowcaseScale, 1}, false))
            createCharacter = model;
    // Stored after the comparison above, which needs the old number, and before the refresh below,
    // which reads the new one.
    characterNo = no;
    RefreshUpgradeInfo();
}

void UIScrollItem_LobbyCharacter::RefreshUpgradeInfo() {
    // Switched off first, so each early exit and failed test below leaves the mark hidden.
    if (UpgradeEnable) UpgradeEnable->SetActive(false);
    UserDataManager* profile = UserDataManager::instance();
    const UserCharacterInfo* info = profile ? profile->GetCharacterInfo(characterNo) : nullptr;
    if (!info) return;
    if (characterLv) characterLv->SetText(std::to_string(info->lv));
    // The cost is on the row of the next level. A level 3 fighter with 20 pieces is marked if the
    // level 4 row needs 20 or fewer; where no next row exists, the mark stays off.
    const TableCharacterAbilityInfo* next =
        TableManager::GetOrCreate()->GetCharacterAbilityInfo(characterNo, info->lv + 1);
    if (next && info->amount >= next->upgradeNeedAmount && UpgradeEnable) UpgradeEnable->SetActive(true);
}

void UIScrollItem_LobbyCharacter::PlayAnim() {
    // An entry without a model, or a model without a CharacterAnimation, is skipped.
    if (createCharacter)
        if (auto* anim = createCharacter->GetComponent<CharacterAnimation>()) anim->Play(0, 1);
}

void UIScrollItem_LobbyCharacter::OnSelect() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    UIManager* ui = UIManager::instance();
    if (!ui) return;
    // The lobby's own character is switched off before the popup opens for this entry's fighter.
    if (UIMain* lobby = ui->GetMainUI()) lobby->ShowLobbyCharacter(false);
    if (UIPopupManager* popups = ui->GetPopup()) popups->OpenPopup_CharacterSelect(0, characterNo);
}

UIScrollItem_LobbyCharacter* UIScrollView_LobbyCharacter::NewItem(bool active) {
    if (!contentsParent || !item) return nullptr;
    engine::Node* n = engine::Instantiate(item.name, contentsParent.get());
    if (!n) return nullptr;
    n->SetActive(active);
    auto* entry = n->GetComponent<UIScrollItem_LobbyCharacter>();
    // Entries are appended in creation order, and SetCharacterList uses that position to pair them
    // with fighters.
    if (entry) itemList.emplace_back(entry);
    return entry;
}

void UIScrollView_LobbyCharacter::InitList() {
    // Prepared entries stay inactive, so RefreshUpgradeInfo and OnEnable pass over them until
    // SetCharacterList assigns a fighter.
    for (int i = 0; i < kInitialItems; ++i) NewItem(false);
}

void UIScrollView_LobbyCharacter::SetCharacterList() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    std::vector<int> owned;
    // Collecting the owned numbers first gives them consecutive positions, with no gaps for
    // fighters the player lacks. Their order is that of CharacterList.
    for (auto& [no, info] : TableManager::GetOrCreate()->CharacterList)
        if (profile->GetCharacterInfo(no)) owned.push_back(no);
    for (size_t i = 0; i < owned.size(); ++i) {
        // With 5 prepared entries and 7 owned fighters, the first five are reused and two are
        // created. Access by index stays valid while NewItem extends itemList inside this loop.
        UIScrollItem_LobbyCharacter* entry = i < itemList.size() ? itemList[i].get() : NewItem(true);
        if (!entry) continue;
        entry->node().SetActive(true);
        entry->SetCharacter(owned[i]);
    }
}

void UIScrollView_LobbyCharacter::RefreshUpgradeInfo() {
    for (auto& entry : itemList)
        if (entry && entry->node().activeSelf()) entry->RefreshUpgradeInfo();
}

void UIScrollView_LobbyCharacter::OnEnable() {
    // Becoming visible starts the animation on the active entries; hidden ones have no fighter to
    // show yet.
    for (auto& entry : itemList)
        if (entry && entry->node().activeSelf()) entry->PlayAnim();
}
