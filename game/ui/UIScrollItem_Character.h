#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/TableRecords.h"

// One fighter's slot: portrait, name, level and the card progress towards the next upgrade.
// The fighter select lists one per fighter; the card shop reuses it to count cards in
// (AddCharacterAmount), so the slot keeps no reference to either screen. Its template is
// "Item_Character" (content/templates/ui); the whole slot is its button.
class UIScrollItem_Character : public engine::Component {
public:
    // Remembers the slot's index in its list and the fighter's record; shows name and portrait.
    void InitItem(int slotIdx, const TableCharacterInfo& record);
    // Shows the profile's state of the fighter. TYPE is the fighter select's mode: in modes 1 and
    // 2 an owned fighter reads "Ready", and in mode 2 the portrait and selectability stay as they are.
    void RefreshItem(int type);
    void SetSelect(bool enable);
    bool IsSelectable() const { return isSelectable; }
    int GetCharacterNo() const { return info.No; }
    int GetSlotIndex() const { return slotIndex; }
    // The tap: an owned fighter becomes the current one; either way the list hears SelectCharacter.
    void OnSelect();
    // Replays the level label's pop after an upgrade.
    void Upgrade();
    // Counts ADDAMOUNT cards in on top of PREVAMOUNT, step by step with a sound per step.
    void AddCharacterAmount(int prevAmount, int addAmount);
    bool IsCounting() const { return static_cast<bool>(addAmountCo); }

    // The count's step size and the seconds between steps for ADDAMOUNT cards.
    static int CountStep(int addAmount);
    static float CountInterval(int addAmount);
    // "held/needed", as a card gauge reads.
    static std::string CardText(int amount, int need);
    // How full a card gauge is, 0 to 100.
    static float CardProgress(int amount, int need);

    // Paces a card count: called once a frame, Tick says whether the next step is due (on the game
    // clock when there is one, which stands still while the game is paused) and grows added().
    class CountPacer {
    public:
        explicit CountPacer(int addAmount);
        bool Done() const { return addedSoFar >= total; }
        bool Tick();
        int added() const { return addedSoFar; }

    private:
        int total;
        int step;
        float interval;
        int addedSoFar = 0;
        float elapsed = 0;
        float lastGameTime = 0;
    };
    // The atlas sprite of a fighter's portrait. The atlas names portraits by fighter number; a
    // record whose UI path is itself a sprite name keeps that.
    static std::string PortraitSprite(const TableCharacterInfo& record);

    static constexpr const char* kReady = "Ready";
    static constexpr const char* kMax = "/MAX";

    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Image> characterImg;
    engine::Ref<engine::Node> select;
    engine::Ref<engine::Node> free;
    engine::Ref<engine::ui::Text> remainTime;
    engine::Ref<engine::Node> Lv;  // carries the level's scale tween
    engine::Ref<engine::Node> txtLvPrefix;
    engine::Ref<engine::ui::Text> txtLv;
    engine::Ref<engine::Node> CharacterCard;
    engine::Ref<engine::ui::Slider> CharacterLvup;      // 0 to 100
    engine::Ref<engine::ui::Text> CharacterCardAmount;  // carries its own scale tween
    engine::Ref<engine::Node> CharacterUpgradeEnable;
    engine::Ref<engine::Node> lockIcon;  // shown over a fighter the player does not own
    engine::Ref<engine::ui::Button> button;
    std::shared_ptr<const engine::AudioClip> addCardClip;

    TableCharacterInfo info;
    int slotIndex = 0;
    bool isMine = false;
    bool isSelectable = false;
    engine::RoutineHandle addAmountCo;

    void Awake() override;

private:
    engine::Routine CountCards(int prevAmount, int addAmount, int needAmount, bool isMax,
                               std::function<void(int)> finish);
    void SetLvupValue(float value);
};
