#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/ui/UIScrollItem_LobbyCharacter.h"

// The lobby's list of owned fighters. The lobby as shipped shows the current fighter on its
// stage instead; the list is ready for a layout that wants it.
class UIScrollView_LobbyCharacter : public engine::Component {
public:
    void InitList();
    void SetCharacterList();
    void RefreshUpgradeInfo();

    static constexpr int kInitialItems = 5;

    engine::Ref<engine::Node> contentsParent;
    engine::TemplateRef item;
    engine::Ref<engine::Node> leftCheck, rightCheck;
    std::vector<engine::Ref<UIScrollItem_LobbyCharacter>> itemList;

    void OnEnable() override;

private:
    UIScrollItem_LobbyCharacter* NewItem(bool active);
};
