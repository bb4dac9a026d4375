#pragma once
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIMainChestBox.h"
#include "game/ui/UIMessage.h"

// The lobby: the current fighter on its little stage, the nickname, the timed chest and the
// buttons to the stage select, fighters, card shop, settings and ranking.
class UIMain : public engine::Component {
public:
    void SetMain();
    void InitUI() { SetLobbyCharacter(); }
    void SetLobbyCharacter();
    void SetNickNameInfo();
    void ShowLobbyCharacter(bool enable);
    void ShowLobbyStage(bool enable);
    void ShowChestBox(bool enable);
    void ProcessMessage(const UIMessage& message);
    // Looks up the current fighter's record and next level; the lobby shows neither yet.
    void RefreshCharacterUpgradeInfo();

    void OnSelectStage();
    void OnCharacterList();
    void OnCardShop();
    void OnSetting();
    void OnShowRank();
    // The stage a player going on with the campaign picks: its current one, else the last open one;
    // 0 for none.
    static int PlayableStage();
    void OpenChangeNickName();
    void SetMyRank() {}
    void OnPlayEnd() {}

    engine::Ref<engine::Node> lobbyStage;
    engine::Ref<engine::Node> Character3DPos;
    engine::Ref<engine::ui::Text> characterLv;
    engine::Ref<engine::Node> UpgradeEnable;
    engine::Ref<UIMainChestBox> chestBox;
    engine::Ref<engine::ui::Button> buttonGameStart, buttonRanking, buttonCardShop, buttonCharacter,
        buttonSetting;
    engine::Ref<engine::ui::Text> MyRankText;
    engine::Ref<engine::Node> NickName;
    engine::Ref<engine::ui::Text> NickNameText;
    engine::Ref<engine::ui::Button> buttonNickName;
    // The fighters button's portrait: the current fighter's.
    engine::Ref<engine::ui::Image> buttonCharacterIcon;
    engine::Ref<engine::Node> createCharacter;
    int currentCreateCharacterNo = 0;

    static constexpr float kShowcaseScale = 150.0f;

    void Awake() override;

private:
    void ReturnLobbyCharacter();
    template <class F>
    void Wire(const engine::Ref<engine::ui::Button>& button, F handler);
};
