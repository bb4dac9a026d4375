#include "engine/core/ComponentRegistry.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_ChestOpen.h"
#include "game/ui/UIPopup_GemRestore.h"
#include "game/ui/UIPopup_LevelUp.h"
#include "game/ui/UIPopup_LevelUpCharacter.h"
#include "game/ui/UIPopup_Notice.h"
#include "game/ui/UIPopup_Respawn.h"
#include "game/ui/UIPopup_RewardAds.h"
#include "game/ui/UIPopup_Shop.h"
#include "game/ui/UIPopup_ShopCard.h"
#include "game/ui/UIPopup_StageSelect.h"

namespace {
const engine::Registration<UIPopup_StageSelect> regUIPopup_StageSelect("UIPopup_StageSelect", [](auto& f) {
    RegisterPopupFields<UIPopup_StageSelect>(f);
    f.Field("contentsParent", &UIPopup_StageSelect::contentsParent)
        .Field("item", &UIPopup_StageSelect::item)
        .Field("buttonClose", &UIPopup_StageSelect::buttonClose)
        .Field("buttonSelect", &UIPopup_StageSelect::buttonSelect)
        .Field("itemSpacing", &UIPopup_StageSelect::itemSpacing);
});
const engine::Registration<UIPopupStageNextStep> regUIPopupStageNextStep("UIPopupStageNextStep", [](auto& f) {
    RegisterPopupFields<UIPopupStageNextStep>(f);
});
const engine::Registration<UIPopupGameResult> regUIPopupGameResult("UIPopupGameResult", [](auto& f) {
    RegisterPopupFields<UIPopupGameResult>(f);
});
const engine::Registration<UIPopup_LevelUp> regUIPopup_LevelUp("UIPopup_LevelUp", [](auto& f) {
    RegisterPopupFields<UIPopup_LevelUp>(f);
});
const engine::Registration<UIPopup_ShopCard> regUIPopup_ShopCard("UIPopup_ShopCard", [](auto& f) {
    RegisterPopupFields<UIPopup_ShopCard>(f);
});
const engine::Registration<UIPopup_LevelUpCharacter> regUIPopup_LevelUpCharacter(
    "UIPopup_LevelUpCharacter", [](auto& f) { RegisterPopupFields<UIPopup_LevelUpCharacter>(f); });
const engine::Registration<UIPopup_GemRestore> regUIPopup_GemRestore("UIPopup_GemRestore", [](auto& f) {
    RegisterPopupFields<UIPopup_GemRestore>(f);
});
const engine::Registration<UIPopup_Respawn> regUIPopup_Respawn("UIPopup_Respawn", [](auto& f) {
    RegisterPopupFields<UIPopup_Respawn>(f);
});
const engine::Registration<UIPopup_RewardAds> regUIPopup_RewardAds("UIPopup_RewardAds", [](auto& f) {
    RegisterPopupFields<UIPopup_RewardAds>(f);
});
}  // namespace

namespace {
const engine::Registration<UIPopup_Notice> regNotice("UIPopup_Notice", [](auto& f) {
    RegisterPopupFields<UIPopup_Notice>(f);
    f.Field("notice", &UIPopup_Notice::notice)
        .Field("OKOnly", &UIPopup_Notice::OKOnly)
        .Field("OKCancel", &UIPopup_Notice::OKCancel)
        .Field("buttonOK", &UIPopup_Notice::buttonOK)
        .Field("buttonOK2", &UIPopup_Notice::buttonOK2)
        .Field("buttonCancel", &UIPopup_Notice::buttonCancel);
});
}  // namespace
