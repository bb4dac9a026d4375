#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ui/UIMessage.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UIScrollItem_Character.h"

// The fighter select: a scrolling grid of every fighter, the selected one turning as a 3D model
// with its price, unlock condition or upgrade panel. Mode 0 (the lobby's) makes a tapped owned
// fighter the current one at once and buys, unlocks by rewarded videos and upgrades; modes 1 and
// 2 are a choice among the selectable fighters, and mode 2 has no close button.
class UIPopupCharacterSelect : public UIPopup {
public:
    // Builds one slot per fighter of the catalogue, once.
    void InitList();
    // Refreshes every slot from the profile and selects SELECTCHARACTERNO, or with -1 (or 0) the
    // first selectable fighter, which in mode 0 becomes the current fighter.
    void Open(int type, int selectCharacterNo);
    // The bus listener: SelectCharacter and PlayCharacterEnable, only while the popup is shown.
    void ProcessMessage(const UIMessage& message);
    int GetPopupType() const { return popupType; }
    // The selected slot's index or fighter number; -1 when none is selected.
    int GetCurrentSelectSlotIndex() const;
    int GetSelectCharacterNo() const;

    // STATE is 0 for an owned fighter, 1 for one the player does not own.
    void SelectCharacter(int selectIndex, int state);
    void UpdateCharacterSelectable(int selectIndex);
    void SetCharacterPriceInfo(int characterNo);
    void SetCharacterCurrentInfo(int characterNo, bool showInfo);
    void SetCharacterUpgradeInfo(int characterNo);
    void UnlockCharacter(int selectIndex);

    void OnBuy();
    void OnShowAds();
    void OnUpgrade();
    void OnSelect2();
    void ClosePopup() override;

    // Seconds the upgrade effect shows; a second upgrade waits for it.
    static constexpr float kLvUpEffectSeconds = 0.5f;
    static constexpr const char* kNoData = "no data";

    // list
    engine::Ref<engine::Node> contentsParent;
    engine::TemplateRef item;
    engine::Ref<engine::ui::ScrollRect> scrollView;
    // buy panel
    engine::Ref<engine::Node> buttonBuy;
    engine::Ref<engine::ui::Text> buttonBuyText;
    engine::Ref<engine::Node> buttonBuyDisable;
    engine::Ref<engine::ui::Text> buttonBuyDisableText;
    engine::Ref<engine::Node> buttonBuyIcon, buttonBuyDisableIcon;
    // unlock panel
    engine::Ref<engine::Node> UnlockInfo;
    engine::Ref<engine::ui::Text> UnlockLoginDesc;
    engine::Ref<engine::Node> buttonBuyAds;
    engine::Ref<engine::ui::Text> buyAdsCount;
    // upgrade panel
    engine::Ref<engine::Node> buttonUpgrade, buttonUpgradeDisable, buttonUpgradeMax, UpgradeInfo;
    engine::Ref<engine::ui::Text> upgradePrice, upgradePriceDisable;
    engine::Ref<engine::ui::Text> currentLv, currentDamage, currentHP, nextLv, nextDamage, nextHP;
    // stats panel
    engine::Ref<engine::Node> CurrentInfo;
    engine::Ref<engine::ui::Text> currentLv2, currentDamage2, currentHP2;
    // other
    engine::Ref<engine::Node> buttonSelect, buttonClose, characterPos, LvUpEffect, PlaySelectCharacter;
    engine::Ref<engine::ui::Text> characterName;  // the selected fighter's name under the model
    std::shared_ptr<const engine::AudioClip> clipLvUp;
    engine::Ref<engine::Node> buttonClaim;
    engine::Ref<engine::ui::Text> freeRemainTime;
    // Grid layout of the slots: columns, cell size and spacing in canvas units.
    int gridColumns = 3;
    engine::Vec2 cellSize{150, 190};
    engine::Vec2 cellSpacing{12, 12};

    std::vector<engine::Ref<UIScrollItem_Character>> itemList;
    std::vector<engine::Ref<UIScrollItem_Character>> itemListSort;
    engine::Ref<UIScrollItem_Character> selectItem;
    engine::Ref<engine::Node> createCharacter;
    int popupType = 0;
    bool init = false;

    void Awake() override;

private:
    void Layout();
    void ShowSelectedModel();
    void ShowGold(bool enable);
    engine::Routine FinishUpgrade(int characterNo);
    engine::RoutineHandle lvUpCo;
};
