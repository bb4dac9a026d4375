/*
 * Wires up a test screen's widgets and keeps them in step. Awake attaches the listeners and builds
 * the list once; after that the work is done in callbacks, which read their state back from the
 * widgets, apart from the tap count. Widgets left unset silence only the part that needs them.
 */
#include "game/ui/UITestScene.h"

#include <cstdio>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"

namespace {
const engine::Registration<UITestScene> reg("UITestScene", [](auto& f) {
    f.Field("tapButton", &UITestScene::tapButton)
        .Field("tapLabel", &UITestScene::tapLabel)
        .Field("fillButton", &UITestScene::fillButton)
        .Field("fillImage", &UITestScene::fillImage)
        .Field("fillLabel", &UITestScene::fillLabel)
        .Field("nameField", &UITestScene::nameField)
        .Field("submitButton", &UITestScene::submitButton)
        .Field("greeting", &UITestScene::greeting)
        .Field("list", &UITestScene::list)
        .Field("listLabel", &UITestScene::listLabel)
        .Field("itemTemplate", &UITestScene::itemTemplate)
        .Field("itemCount", &UITestScene::itemCount)
        .Field("itemHeight", &UITestScene::itemHeight)
        .Field("itemSpacing", &UITestScene::itemSpacing);
});

std::string Percent(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(v * 100 + 0.5f));
    return buf;
}
}  // namespace

// Looks at the added character alone, whatever the text and position; U'\0' stands for refusal.
char32_t UITestScene::ValidateNickname(const std::string&, int, char32_t added) {
    constexpr std::u32string_view banned = U"~!@#$%^&*()=+|\\/:;?\"<>'";
    return banned.find(added) != std::u32string_view::npos ? U'\0' : added;
}

void UITestScene::Awake() {
    using engine::ui::Button;
    if (tapButton) tapButton->AddListener([this] { OnTap(); });
    if (fillButton) fillButton->AddListener([this] { OnFill(); });
    if (submitButton) submitButton->AddListener([this] { OnSubmit(); });
    if (nameField) {
        nameField->onValidateInput = ValidateNickname;
        // Ending the edit and pressing the button may both run OnSubmit for one entry. It only
        // sets the greeting from the field, so a second run changes nothing.
        nameField->onEndEdit.push_back([this](const std::string&) { OnSubmit(); });
    }
    if (fillImage && fillLabel) fillLabel->text = Percent(fillImage->fillAmount);
    BuildList();
}

void UITestScene::OnTap() {
    ++taps;
    if (tapLabel) tapLabel->text = "Taps 탭: " + std::to_string(taps);
}

void UITestScene::OnFill() {
    if (!fillImage) return;
    float next = fillImage->fillAmount + 0.25f;
    // The slack of 0.001 keeps a sum that rounding left just above 1 from wrapping too early. From
    // 1 the next tap gives 1.25, which returns the gauge to 0.
    fillImage->SetFillAmount(next > 1.001f ? 0.0f : next);
    if (fillLabel) fillLabel->text = Percent(fillImage->fillAmount);
}

void UITestScene::OnSubmit() {
    if (!nameField || !greeting) return;
    greeting->text = nameField->text.empty() ? "이름을 입력하세요 / Enter a name"
                                             : "안녕하세요, " + nameField->text + "! Hello!";
}

void UITestScene::BuildList() {
    engine::ui::ScrollRect* scroll = list.get();
    if (!scroll || !scroll->content || !itemTemplate) return;
    engine::ui::RectTransform* content = scroll->content.get();
    // Holds the bottom edge of the item placed last, measured down from the top. With the
    // defaults, items start at 8, 80, 152 and so on; twenty of them end at 1440, and the content
    // becomes 1448 high to leave a gap below.
    float y = 0;
    for (int i = 0; i < itemCount; ++i) {
        engine::Node* item = engine::Instantiate(itemTemplate.name, &content->node());
        if (!item) return;
        item->SetName("Item" + std::to_string(i + 1));
        if (auto* rt = item->GetComponent<engine::ui::RectTransform>()) {
            // Stretched across the content's width and hung from its top edge, so the size delta
            // of -16 leaves a margin of 8 on either side.
            rt->SetAnchors({0, 1}, {1, 1});
            rt->SetPivot({0.5f, 1});
            rt->SetSizeDelta({-16, itemHeight});
            rt->SetAnchoredPosition({0, -y - itemSpacing});
        }
        if (auto* label = item->GetComponentInChildren<engine::ui::Text>(true))
            label->text = (i % 2 ? "Item " : "항목 ") + std::to_string(i + 1);
        y += itemHeight + itemSpacing;
    }
    content->SetSizeDelta({content->sizeDelta().x, y + itemSpacing});
    if (listLabel) {
        scroll->onValueChanged.push_back([this](engine::Vec2 p) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", p.y);
            if (listLabel) listLabel->text = std::string("Scroll ") + buf;
        });
    }
}
