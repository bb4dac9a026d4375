/*
 * Works out the state of the lobby chest from the saved profile, the chest table and the clock,
 * and shows it. SetInfo is the centre: it chooses between waiting, collecting keys and openable,
 * and starts CountDown while time remains. CountDown calls SetInfo again when it ends, so the box
 * moves on by itself, and enabling the component refreshes it too. OnOpenBox works only in the
 * openable state: it uses the keys, hands the drawn rewards to the popup and stores the next step,
 * which SetInfo reads at its next run.
 */
#include "game/ui/UIMainChestBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/TextFormat.h"
#include "engine/ui/Button.h"
#include "game/core/NodeHelpers.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIGoodsList.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
// Only the references to widgets and nodes are registered; openEnable, waitNextOpen and
// createGoods are run-time state that SetInfo sets.
const engine::Registration<UIMainChestBox> registration("UIMainChestBox", [](auto& f) {
    f.Field("goods", &UIMainChestBox::goods)
        .Field("gemFill", &UIMainChestBox::gemFill)
        .Field("gemAmount", &UIMainChestBox::gemAmount)
        .Field("remainTime", &UIMainChestBox::remainTime)
        .Field("openText", &UIMainChestBox::openText)
        .Field("guide", &UIMainChestBox::guide)
        .Field("guideText", &UIMainChestBox::guideText)
        .Field("button", &UIMainChestBox::button);
});

void SetText(const engine::Ref<engine::ui::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}
}  // namespace

// The listener holds a Ref and tests it, so a click that comes after the component is gone does
// nothing.
void UIMainChestBox::Awake() {
    if (!button) return;
    engine::Ref<UIMainChestBox> self(this);
    button->AddListener([self] {
        if (self) self->OnOpenBox();
    });
}

void UIMainChestBox::OnEnable() {
    SetInfo();
}

// The fraction is cut off and negatives become 0. For example 3725.9 becomes 3725: 1 hour, 125 /
// 60 = 2 minutes and 5 seconds, so "01:02:05".
std::string UIMainChestBox::FormatRemainTime(float seconds) {
    long long t = static_cast<long long>(seconds);
    if (t < 0) t = 0;
    return engine::FormatD(t / 3600, 2) + ":" + engine::FormatD(t % 3600 / 60, 2) + ":" +
           engine::FormatD(t % 60, 2);
}

void UIMainChestBox::SetInfo() {
    // Both flags are cleared first, so the early return below leaves a box that cannot be opened.
    openEnable = false;
    waitNextOpen = false;
    // The old goods item goes back to the pool before another is taken; otherwise each refresh
    // would leave one more item on the box.
    if (createGoods) {
        if (UIGoodsList* pool = UIGoodsList::instance()) pool->ReturnGoodsItem(createGoods.get());
        createGoods.Reset();
    }
    UserDataManager* profile = UserDataManager::instance();
    const TableChestInfo* chest =
        profile ? TableManager::GetOrCreate()->GetChestInfo(profile->GetChestStep()) : nullptr;
    // A missing profile also ends here, since it leaves chest null; the code below can therefore
    // use profile unchecked.
    if (!chest) {
        SetActive(guide, false);
        return;
    }
    if (UIGoodsList* pool = UIGoodsList::instance())
        createGoods = pool->SetGoodsItem(goods.get(), chest->goods);

    TimeManager* clock = TimeManager::GetOrCreate();
    long long now = clock ? clock->GetCurrentTime() : 0;
    // With an open time of 1000, a wait of 3600 and a clock at 4000, 600 seconds remain; from 4600
    // on the result is 0 or less and the keys decide.
    long long remaining = static_cast<long long>(profile->GetChestOpenTime()) + chest->waitTime - now;
    if (remaining <= 0) {
        int keys = profile->GetKey();
        // The gauge runs from 0 to 100: 3 keys of 4 give 75, and surplus keys are capped at 100. A
        // chest that needs no keys is full, which also avoids dividing by zero.
        float fill = chest->needKey > 0
                         ? static_cast<float>(keys) / static_cast<float>(chest->needKey) * 100.0f
                         : 100.0f;
        if (gemFill) gemFill->SetValue(std::min(fill, 100.0f));
        if (keys < chest->needKey) {
            SetText(gemAmount, std::to_string(keys) + "/" + std::to_string(chest->needKey));
            SetActive(openText, false);
        } else {
            // This is the one place that allows a tap to open the chest.
            openEnable = true;
            SetText(gemAmount, "");
            SetActive(openText, true);
        }
        SetText(remainTime, "");
    } else {
        if (gemFill) gemFill->SetValue(0);
        SetText(gemAmount, "");
        SetActive(openText, false);
        // A refresh during a wait replaces the running count, so two routines never write the same
        // label.
        if (timer) StopRoutine(timer);
        timer = StartRoutine(CountDown(static_cast<float>(remaining)));
        waitNextOpen = true;
    }
    SetActive(guide, false);
}

// Subtracts the time that passed on the game clock rather than counting ticks, so slow frames do
// not stretch the wait.
engine::Routine UIMainChestBox::CountDown(float seconds) {
    waitTimesecond = seconds;
    SetText(remainTime, FormatRemainTime(waitTimesecond));
    TimeManager* clock = TimeManager::GetOrCreate();
    float last = clock ? clock->GetGameTime() : 0;
    long long shown = static_cast<long long>(waitTimesecond);
    while (shown > 0) {
        co_await engine::WaitRealtime(1.0f / 60);
        float now = clock ? clock->GetGameTime() : last;
        waitTimesecond -= now - last;
        last = now;
        long long whole = static_cast<long long>(std::floor(waitTimesecond));
        // The loop ticks about 60 times a second, but the text is rebuilt only when the whole
        // second changes, as from 4.01 to 3.99.
        if (whole != shown) {
            shown = whole;
            SetText(remainTime, FormatRemainTime(waitTimesecond));
        }
    }
    co_await engine::WaitRealtime(0.5f);
    // The state is decided afresh from the clock and the profile instead of being assumed
    // openable.
    SetInfo();
}

void UIMainChestBox::OnOpenBox() {
    if (!openEnable) return;
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    TableManager* tables = TableManager::GetOrCreate();
    int step = profile->GetChestStep();
    const TableChestInfo* chest = tables->GetChestInfo(step);
    // The keys are checked again at the tap, because the profile may have changed since SetInfo
    // set openEnable.
    if (!chest || profile->GetKey() < chest->needKey) return;
    // The whole key count is used, not just the price: with 7 keys held and 5 needed, 7 are
    // passed.
    profile->UseKey(profile->GetKey());
    std::vector<FindChestInfo> rewards = tables->OpenChest(chest->chestNo, chest->selectCount);
    bool opened = false;
    if (!rewards.empty()) {
        FindChestList list;
        list.list = std::move(rewards);
        list.pickCount = chest->pickCount;
        list.adsPickCount = chest->adsPickCount;
        list.goods = chest->goods;
        if (UIManager* ui = UIManager::instance(); ui && ui->GetPopup()) {
            ui->GetPopup()->OpenPopup_ChestOpen(list);
            opened = true;
        }
    }
    // Steps start at 1 and wrap around: with 5 chests in the list, step 5 leads to 6, which
    // becomes 1.
    int next = step + 1;
    if (next > static_cast<int>(tables->ChestList.size())) next = 1;
    // The step must be stored before the refresh below, since SetInfo looks the chest up by the
    // profile's step.
    profile->UpdateOpenChest(next);
    // Without a popup in between nothing shows the box again: bring it up to date here.
    if (!opened) SetInfo();
}
