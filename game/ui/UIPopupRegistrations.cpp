/*
 * Registers the stage selection and notice popups by name and ties field names to their members.
 * Each registration first adds the fields shared by popups through RegisterPopupFields and then
 * its own.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/ui/UIPopup_ChestOpen.h"
#include "game/ui/UIPopup_Notice.h"
#include "game/ui/UIPopup_Shop.h"
#include "game/ui/UIPopup_ShopCard.h"
#include "game/ui/UIPopup_StageSelect.h"

namespace {
// Nothing refers to this constant by name: constructing it during static initialization does the
// registering, so it must stay at namespace scope.
const engine::Registration<UIPopup_StageSelect> regUIPopup_StageSelect("UIPopup_StageSelect", [](auto& f) {
    RegisterPopupFields<UIPopup_StageSelect>(f);
    f.Field("contentsParent", &UIPopup_StageSelect::contentsParent)
        .Field("item", &UIPopup_StageSelect::item)
        .Field("buttonClose", &UIPopup_StageSelect::buttonClose)
        .Field("buttonSelect", &UIPopup_StageSelect::buttonSelect)
        .Field("itemSpacing", &UIPopup_StageSelect::itemSpacing);
});
}  // namespace

namespace {
// A new field of this popup needs its own entry in this chain to be registered.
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
