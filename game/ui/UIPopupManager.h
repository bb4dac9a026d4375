#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "game/data/ChestDraw.h"
#include "game/ui/GameResultInfo.h"
#include "game/ui/UIPopup_Notice.h"

// The popup layer: opens popups on top of a dimming background, keeps the open ones as a stack
// (the last is on top), closes the top one, and shows the two loading overlays.
class UIPopupManager : public engine::Component {
public:
    void Init();
    void FirstInit() {}
    void OpenPopup(engine::Node* popup);
    // Closes the top popup; false when none was open. With BACKBUTTON the protected popups
    // (result, new fighter, chest, forced fighter choice) stay open and the answer is true.
    bool ClosePopup(bool backButton);
    void ClosePopup_Respawn();

    void OpenPopup_SelectStage();
    void OpenPopup_CharacterSelect(int type, int selectCharacterNo);
    void OpenPopup_StageNextStep(int currentStep, int maxStep);
    void OpenPopup_GameResult(GameResultInfo info);
    void OpenPopup_Notice(UIPopupOKStype type, int stringCode, std::function<void(int)> callback);
    void OpenPopup_Ranking();
    void OpenPopup_LevelUp(int grade, bool isReward, std::function<void()> closePopup);
    void OpenPopup_ChangeNickName();
    void OpenPopup_Rate();
    void OpenPopup_ChestOpen(const FindChestList& reward);
    void OpenPopup_ShopCard();
    void OpenPopup_GetCharacter(int characterNo, std::function<void(int)> finish);
    void OpenPopup_Setting();
    void OpenPopup_Shop();
    void OpenPopup_CharacterLvUpInfo();
    void OpenPopup_GemRestore(int amount, std::function<void(int)> callback);
    void OpenPopup_Respawn(int type, int amount, std::function<void(int)> callback);
    void OpenPopup_RewardAds(int type, std::function<void(int)> callback);

    // Loading overlay that hides itself after 10 seconds, and one without a time-out.
    void ShowLoadingUI(bool enable);
    void ShowLoadingUI2(bool enable);
    void UpdateRankMyInfo(const std::string& userKey);
    // Calls CALLBACK after TIME seconds.
    void ShowWait(float time, std::function<void()> callback);

    // Opens the popup of slot NAME ("Popup_Rate", "Pop_ChangeNickName", ...) as its own opener
    // does; only the popups that open without arguments. False for any other name.
    bool OpenPopupByName(const std::string& name);

    bool IsOpen(const engine::Node* popup) const;
    engine::Node* TopPopup() const;

    static constexpr float kPopupDepthStep = -300.0f;
    static constexpr float kLoadingTimeout = 10.0f;

    engine::Ref<engine::Node> PopupBG;
    engine::Ref<engine::Node> Pop_StageSelect, Pop_CharacterSelect, Pop_StageNextStep, Pop_GameResult,
        Pop_Rank, Pop_Notice, Pop_LevelUp, Pop_ChangeNickName, Popup_Rate, Popup_ChestOpen, Popup_ShopCard,
        Popup_GetCharacter, Popup_Setting, Popup_Shop, Popup_CharacterLvUpInfo, Popup_GemRestore,
        Popup_Respawn, Popup_RewardAds;
    engine::Ref<engine::Node> Pop_Loading;
    engine::Ref<engine::Node> Pop_Loading2;
    std::vector<engine::Ref<engine::Node>> currentPopup;
    engine::RoutineHandle loadingCo;

private:
    // Opens SLOT and hands its component to OPEN; nothing when the slot or component is missing.
    template <class T, class F>
    void OpenSlot(const engine::Ref<engine::Node>& slot, F&& open);
    bool IsProtected(engine::Node& popup) const;
    void PlaceBackground();
    engine::Routine LoadingTimeout();
    engine::Routine Wait(float time, std::function<void()> callback);
};
