/*
 * Runs the lobby screen. Awake connects the buttons, whose handlers mostly open popups, and
 * SetMain rebuilds the screen from the profile. Later changes arrive through ProcessMessage, which
 * refreshes only the part concerned. The shown fighter is held in two fields, its number in
 * currentCreateCharacterNo and its model in createCharacter. SetLobbyCharacter builds a model only
 * when none is held, so a switch to another fighter must call ReturnLobbyCharacter first.
 */
#include "game/ui/UIMain.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Network.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/FighterShowcase.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIScrollItem_Character.h"
#include "game/ui/UIUserLv.h"

namespace {
const engine::Registration<UIMain> registration("UIMain", [](auto& f) {
    f.Field("lobbyStage", &UIMain::lobbyStage)
        .Field("Character3DPos", &UIMain::Character3DPos)
        .Field("characterLv", &UIMain::characterLv)
        .Field("UpgradeEnable", &UIMain::UpgradeEnable)
        .Field("chestBox", &UIMain::chestBox)
        .Field("buttonGameStart", &UIMain::buttonGameStart)
        .Field("buttonRanking", &UIMain::buttonRanking)
        .Field("buttonCardShop", &UIMain::buttonCardShop)
        .Field("buttonCharacter", &UIMain::buttonCharacter)
        .Field("buttonSetting", &UIMain::buttonSetting)
        .Field("MyRankText", &UIMain::MyRankText)
        .Field("NickName", &UIMain::NickName)
        .Field("NickNameText", &UIMain::NickNameText)
        .Field("buttonNickName", &UIMain::buttonNickName)
        .Field("buttonCharacterIcon", &UIMain::buttonCharacterIcon);
});

void Click() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
}

UIPopupManager* Popups() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPopup() : nullptr;
}
}  // namespace

// Connects a button to a UIMain method given as a member pointer. The listener keeps a Ref and
// tests it on each click, so an empty one makes the click do nothing; a button that is not set is
// skipped.
template <class F>
void UIMain::Wire(const engine::Ref<engine::ui::Button>& button, F handler) {
    if (!button) return;
    engine::Ref<UIMain> self(this);
    button->AddListener([self, handler] {
        if (UIMain* m = self.get()) (m->*handler)();
    });
}

void UIMain::Awake() {
    Wire(buttonGameStart, &UIMain::OnSelectStage);
    Wire(buttonCharacter, &UIMain::OnCharacterList);
    Wire(buttonCardShop, &UIMain::OnCardShop);
    Wire(buttonSetting, &UIMain::OnSetting);
    Wire(buttonRanking, &UIMain::OnShowRank);
    Wire(buttonNickName, &UIMain::OpenChangeNickName);
}

void UIMain::SetMain() {
    // The play controls are switched off while the lobby is set up; nothing in this class switches
    // them on again.
    if (PlayController* controls = PlayController::instance()) controls->SetEnable(false);
    SetNickNameInfo();
    SetLobbyCharacter();
    // Brings back the model that OnSelectStage and OnCharacterList hide when they open their
    // popups.
    ShowLobbyCharacter(true);
    ShowLobbyStage(true);
    ShowChestBox(true);
    if (chestBox) chestBox->SetInfo();
    UIManager* ui = UIManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    // The grade widget belongs to the shared header rather than to this screen, so the manager,
    // the profile and the header must all exist before it is filled.
    if (ui && profile && ui->GetGlobalUI())
        if (UIUserLv* lv = ui->GetGlobalUI()->GetLvExp()) lv->SetInfo(profile->GetGrade(), profile->GetExp());
}

void UIMain::SetLobbyCharacter() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    // Set first because the icon, the model and the upgrade lookup below all use this number.
    currentCreateCharacterNo = profile->GetCurrentCharacterNo();
    if (buttonCharacterIcon)
        if (const TableCharacterInfo* record =
                TableManager::GetOrCreate()->GetCharacterInfo(currentCreateCharacterNo))
            buttonCharacterIcon->sprite = UIScrollItem_Character::PortraitSprite(*record);
    // A model already held is kept and only has its animation played; it is not compared with the
    // number above. If Show yields no model, createCharacter stays empty and the next call tries
    // again.
    if (!createCharacter) {
        if (engine::Node* model = FighterShowcase::Show(currentCreateCharacterNo, Character3DPos.get(),
                                                        {kShowcaseScale, kShowcaseScale, 1}, false))
            createCharacter = model;
    } else if (auto* anim = createCharacter->GetComponent<CharacterAnimation>()) {
        anim->Play(0, 1);
    }
    RefreshCharacterUpgradeInfo();
}

void UIMain::ReturnLobbyCharacter() {
    FighterShowcase::Return(createCharacter, false);
}

void UIMain::RefreshCharacterUpgradeInfo() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    if (const UserCharacterInfo* info = profile->GetCharacterInfo(currentCreateCharacterNo))
        TableManager::GetOrCreate()->GetCharacterAbilityInfo(currentCreateCharacterNo, info->lv + 1);
}

void UIMain::SetNickNameInfo() {
    UserDataManager* profile = UserDataManager::instance();
    std::string name = profile ? profile->GetNickName() : "";
    // With no profile or no name chosen, the whole name plate is hidden instead of standing empty.
    if (name.empty()) {
        SetActive(NickName, false);
        return;
    }
    SetActive(NickName, true);
    if (NickNameText) NickNameText->SetText(name);
}

void UIMain::ShowLobbyCharacter(bool enable) {
    SetActive(Character3DPos, enable);
}
void UIMain::ShowLobbyStage(bool enable) {
    SetActive(lobbyStage, enable);
}
void UIMain::ShowChestBox(bool enable) {
    if (chestBox) chestBox->node().SetActive(enable);
}

void UIMain::ProcessMessage(const UIMessage& message) {
    switch (message.messageID) {
        case UIMessageDefine::SelectCharacter: {
            UserDataManager* profile = UserDataManager::instance();
            // Only messages with param2 at 0 count, and only when the profile's fighter differs
            // from the one shown, so choosing the same fighter again does not rebuild the model.
            if (message.param2 == 0 && profile &&
                profile->GetCurrentCharacterNo() != currentCreateCharacterNo) {
                // The old model has to go first: while createCharacter is still held,
                // SetLobbyCharacter would update the icon and keep the old model.
                ReturnLobbyCharacter();
                SetLobbyCharacter();
            }
            break;
        }
        case UIMessageDefine::RefreshLobbyCharacter:
            // Unlike SelectCharacter, this does not return the model first, so one that is held
            // stays and has its animation played.
            SetLobbyCharacter();
            break;
        case UIMessageDefine::ChangeNickName:
            SetNickNameInfo();
            break;
        case UIMessageDefine::UpgradeCharacterState:
            RefreshCharacterUpgradeInfo();
            break;
        default:
            break;
    }
}

void UIMain::OnSelectStage() {
    Click();
    // Hidden before the popup is requested, and therefore hidden even when there is no popup
    // manager.
    ShowLobbyCharacter(false);
    if (UIPopupManager* p = Popups()) p->OpenPopup_SelectStage();
}

int UIMain::PlayableStage() {
    UserDataManager* profile = UserDataManager::instance();
    TableManager* tables = TableManager::instance();
    // A result of 0 means there is no stage to play, so callers must check for it before using the
    // number.
    if (!profile || !tables) return 0;
    // Past the last open stage (a finished campaign, or one "coming soon") the last open one is
    // played again.
    for (int stage = profile->GetCurrentStageNo(); stage >= 1; --stage) {
        // Only entry 1 of a stage decides whether it is open. With the profile at stage 8, stages
        // 8 and 7 missing or closed and stage 6 open, the loop returns 6.
        const TableStageInfo* first = tables->GetStageInfo(stage, 1);
        if (first && first->IsOpen == 1) return stage;
    }
    // Reached when no stage from the current one down to 1 is open, or when the profile's stage
    // number is below 1.
    return 0;
}

void UIMain::OnCharacterList() {
    Click();
    ShowLobbyCharacter(false);
    if (UIPopupManager* p = Popups()) p->OpenPopup_CharacterSelect(0, -1);
}

void UIMain::OnCardShop() {
    Click();
    if (UIPopupManager* p = Popups()) p->OpenPopup_ShopCard();
}

void UIMain::OnSetting() {
    Click();
    if (UIPopupManager* p = Popups()) p->OpenPopup_Setting();
}

void UIMain::OnShowRank() {
    Click();
    UIPopupManager* p = Popups();
    if (!p) return;
    // The ranking opens only while the network is reachable; otherwise the player gets a notice
    // with a single OK button and no callback.
    if (engine::Network::IsReachable())
        p->OpenPopup_Ranking();
    else
        p->OpenPopup_Notice(UIPopupOKStype::OKOnly, 430, nullptr);
}

void UIMain::OpenChangeNickName() {
    if (UIPopupManager* p = Popups()) p->OpenPopup_ChangeNickName();
}
