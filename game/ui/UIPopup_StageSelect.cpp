/*
 * Builds a centred row of stage items from the stage table and runs the popup around it. InitList
 * fills the row once and has to run before Open has items to refresh or FindStage has any to
 * search. Open and ClosePopup are a pair: the header and lobby parts hidden by the first are shown
 * again by the second. A StartPlay message, listened for from Awake until OnDestroy, closes the
 * popup and hands its first parameter to the manager's onGamePlayStart.
 */
#include "game/ui/UIPopup_StageSelect.h"

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"

namespace {
UIGlobal* Header() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetGlobalUI() : nullptr;
}
UIMain* Lobby() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetMainUI() : nullptr;
}
void ShowGold() {
    if (UIGlobal* header = Header())
        if (UIGoldGem* gold = header->GetGoldGem()) gold->Show(0, true);
}
}  // namespace

void UIPopup_StageSelect::Awake() {
    UIPopup::Awake();
    WireTo(buttonClose, &UIPopup_StageSelect::OnClosePopup);
    WireTo(buttonSelect, &UIPopup_StageSelect::OnSelect);
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->AddListener(OnMessage::Bind(this, &UIPopup_StageSelect::ProcessMessage));
}

void UIPopup_StageSelect::OnDestroy() {
    // The listener must be bound from the same object and method as in Awake for the removal to
    // match it.
    if (UIMessageProcess* bus = UIMessageProcess::instance())
        bus->RemoveListener(OnMessage::Bind(this, &UIPopup_StageSelect::ProcessMessage));
}

void UIPopup_StageSelect::InitList() {
    if (init) return;
    TableManager* tables = TableManager::instance();
    if (!tables || !contentsParent || !item) {
        engine::Log::Error("UIPopup_StageSelect: no stage table, item template or contents parent");
        return;
    }
    // Set after the checks, so a call that lacked the tables, template or parent can be repeated
    // later.
    init = true;
    int index = 0;
    for (const auto& [stage, steps] : tables->StageList) {
        // A stage without steps gets no item, which also keeps the front() calls below valid.
        if (steps.empty()) continue;
        engine::Node* n = engine::Instantiate(item.name, contentsParent.get());
        UIScrollItem_Stage* stageItem = n ? n->GetComponent<UIScrollItem_Stage>() : nullptr;
        if (!stageItem) {
            engine::Log::Error("UIPopup_StageSelect: the template " + item.name + " is no stage item");
            // Items share one template, so the loop gives up here instead of failing again on the
            // next stage.
            if (n) engine::DestroyImmediate(n);
            break;
        }
        // Scripts and tests reach an item by its stage: Stage1, Stage2, ...
        n->SetName("Stage" + std::to_string(steps.front()->StageNo));
        n->SetLocalPosition({0, 0, 0});
        n->SetLocalScale({1, 1, 1});
        stageItem->InitItem(index, steps.front());
        n->SetActive(true);
        itemList.emplace_back(stageItem);
        itemListSort.emplace_back(stageItem);
        ++index;
    }
    // The row is centred in the contents parent.
    const float first = -0.5f * itemSpacing * static_cast<float>(itemList.size() - 1);
    // With three items and a spacing of 140, first is -140 and the centres land on -140, 0 and
    // 140.
    for (size_t i = 0; i < itemList.size(); ++i)
        if (auto* rect = itemList[i]->node().GetComponent<engine::ui::RectTransform>())
            rect->SetAnchoredPosition({first + itemSpacing * static_cast<float>(i), 0});
}

void UIPopup_StageSelect::Open() {
    selectItem.Reset();
    for (const auto& stage : itemList)
        if (stage) stage->RefreshItem();
    if (buttonClose) buttonClose->node().SetActive(true);
    ShowGold();
    if (UIGlobal* header = Header()) header->ShowLvExp(false);
    if (UIMain* lobby = Lobby()) lobby->ShowChestBox(false);
}

void UIPopup_StageSelect::ProcessMessage(const UIMessage& message) {
    // A hidden popup stays registered on the bus, so a StartPlay that arrives while it is not
    // showing is dropped here.
    if (message.messageID != UIMessageDefine::StartPlay || !node().activeInHierarchy()) return;
    OnClosePopup();
    if (UIManager* ui = UIManager::instance())
        if (ui->onGamePlayStart) ui->onGamePlayStart(message.param1);
}

void UIPopup_StageSelect::OnSelect() {
    PlayClick();
}

void UIPopup_StageSelect::OnClosePopup() {
    PlayClick();
    UIPopup::OnClosePopup();
}

void UIPopup_StageSelect::ClosePopup() {
    if (UIManager* ui = UIManager::instance()) ui->SetMain();
    ShowGold();
    if (UIGlobal* header = Header()) header->ShowLvExp(true);
    if (UIMain* lobby = Lobby()) lobby->ShowChestBox(true);
}

UIScrollItem_Stage* UIPopup_StageSelect::FindStage(int stageNo) const {
    for (const auto& stage : itemList)
        if (stage && stage->info && stage->info->StageNo == stageNo) return stage.get();
    return nullptr;
}
