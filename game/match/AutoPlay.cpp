#include "game/match/AutoPlay.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/services/SponsoredVideo.h"
#include "game/ai/AIConfig.h"
#include "game/combat/ICharacterBrain.h"
#include "game/combat/PlayCharacter.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/match/StageInfo.h"
#include "game/match/StageList.h"
#include "game/match/StageTown.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIPopup_RewardAds.h"
#include "game/ui/UIPopup_StageSelect.h"
#include "game/ui/UISelectSkillInfo.h"

namespace {
// Frames a screen is left alone before autoplay answers it, so a watcher sees what it answered
// and the flow behind it has settled (a popup's opening, the lobby's rebuild).
constexpr int kSettleFrames = 30;
// Game frames in the town after which autoplay goes on even if the walk to the gate got stuck.
constexpr int kTownGiveUpFrames = 60 * 20;
// Frames a popup's button (next step, exit) is waited for before autoplay presses on regardless.
constexpr int kButtonGiveUpFrames = 60 * 15;

struct State {
    bool enabled = false;
    bool lobbyPlay = true;
    int runs = 0;
    int lobbyFrames = 0;
    const engine::Node* popup = nullptr;
    int popupFrames = 0;
    int townFrames = 0;
    int skillFrames = 0;
    bool brainPausedInTown = false;
    // Whether the current stage is the town, looked up once per stage: the search walks the
    // whole arena, and this runs every frame.
    engine::Ref<StageInfo> checkedStage;
    bool checkedIsTown = false;
};

bool IsTown(State& s, StageInfo* stage) {
    if (!stage) return false;
    if (s.checkedStage.get() != stage) {
        s.checkedStage = stage;
        s.checkedIsTown = stage->node().GetComponentInChildren<StageTown>(true) != nullptr;
    }
    return s.checkedIsTown;
}

State& S() {
    static State state;
    return state;
}

engine::Node* FindTagged(engine::Node& root, const char* tag) {
    if (root.CompareTag(tag)) return &root;
    for (int i = 0; i < root.childCount(); ++i)
        if (engine::Node* found = FindTagged(*root.child(i), tag)) return found;
    return nullptr;
}
}  // namespace

void AutoPlay::Enable(const std::string& templateName) {
    S() = State{};
    S().enabled = true;
    ICharacterBrain::PlayerTemplate() = templateName;
}

bool AutoPlay::Enabled() {
    return S().enabled;
}

void AutoPlay::SetLobbyPlay(bool lobbyPlay) {
    S().lobbyPlay = lobbyPlay;
}

int AutoPlay::RunsStarted() {
    return S().runs;
}

void AutoPlay::Tick() {
    State& s = S();
    if (!s.enabled) return;
    GameManager* flow = GameManager::instance();
    if (!flow || !flow->IsLoaded()) return;
    if (ICharacterBrain::PlayerTemplate().empty())
        if (AIConfig* ai = AIConfig::instance()) ICharacterBrain::PlayerTemplate() = ai->GetAIInfo(1);

    // An ad on screen is watched to its end and then closed, as a patient player does.
    if (auto video = engine::SponsoredVideo::Current()) {
        if (video->secondsLeft <= 0) engine::SponsoredVideo::Close();
        return;
    }
    if (Popups()) return;

    GamePlayManager* match = GamePlayManager::instance();
    PlayCharacter* my = match ? match->GetMyCharacter() : nullptr;
    StageList* stages = StageList::instance();
    StageInfo* stage = stages ? stages->GetCurrentStage() : nullptr;
    const bool inTown = IsTown(s, stage);
    if (inTown && my && my->node().activeInHierarchy()) {
        Town(*my);
        return;
    }
    if (match && match->GetCurrentState() == GamePlayState::play) PickSkill();
    s.townFrames = 0;
    if (s.brainPausedInTown && my) my->SetAIPause(false);
    s.brainPausedInTown = false;
    if (!stage && s.lobbyPlay) Lobby();
}

void AutoPlay::Lobby() {
    State& s = S();
    UIManager* ui = UIManager::instance();
    UIMain* lobby = ui ? ui->GetMainUI() : nullptr;
    if (!lobby || !lobby->node().activeInHierarchy() || !lobby->buttonGameStart ||
        !lobby->buttonGameStart->node().activeInHierarchy()) {
        s.lobbyFrames = 0;
        return;
    }
    if (++s.lobbyFrames < kSettleFrames) return;
    s.lobbyFrames = 0;
    // The Play button's own handler opens the stage select; the stage is picked there.
    if (UIMain::PlayableStage() <= 0) return;
    lobby->OnSelectStage();
}

bool AutoPlay::Popups() {
    State& s = S();
    UIManager* ui = UIManager::instance();
    UIPopupManager* popups = ui ? ui->GetPopup() : nullptr;
    engine::Node* top = popups ? popups->TopPopup() : nullptr;
    if (!top) {
        s.popup = nullptr;
        return false;
    }
    if (top != s.popup) {
        s.popup = top;
        s.popupFrames = 0;
    }
    // The respawn offer is a rewarded video: it gives up by itself after its three seconds.
    if (top == popups->Popup_Respawn.get()) return true;
    if (++s.popupFrames < kSettleFrames) return true;
    // A popup whose button is not offered yet is waited for, though never forever.
    auto offered = [&](const engine::Ref<engine::Node>& button) {
        return !button || button->activeSelf() || s.popupFrames > kButtonGiveUpFrames;
    };

    if (top == popups->Pop_StageNextStep.get()) {
        auto* next = top->GetComponent<UIPopupStageNextStep>();
        if (next && !offered(next->buttonNext)) return true;
        s.popup = nullptr;
        if (next) next->OnNext();
        return true;
    }
    if (top == popups->Pop_GameResult.get()) {
        // Left once the pay-out has run and the exit button is offered; no doubled reward.
        auto* result = top->GetComponent<UIPopupGameResult>();
        if (result && !offered(result->buttonExit)) return true;
        s.popup = nullptr;
        if (result) result->ExitPlay();
        return true;
    }
    s.popup = nullptr;
    if (top == popups->Popup_RewardAds.get()) {
        // The town's offers are rewarded videos too: declined.
        if (auto* offer = top->GetComponent<UIPopup_RewardAds>()) offer->OnCancel();
    } else if (top == popups->Pop_StageSelect.get()) {
        // The campaign goes on: the profile's current stage, tapped as a player taps it.
        auto* select = top->GetComponent<UIPopup_StageSelect>();
        UIScrollItem_Stage* stage = select ? select->FindStage(UIMain::PlayableStage()) : nullptr;
        if (stage && stage->IsSelectable()) {
            ++s.runs;
            stage->OnSelect();
        } else {
            popups->ClosePopup(false);
        }
    } else if (auto* fighter = top->GetComponent<UIPopup_GetCharacter>()) {
        // Its own button: what waits on the announcement (the next fighter, the exit) follows.
        fighter->OnClose();
    } else if (auto* popup = top->GetComponent<UIPopup>()) {
        // Announcements (a grade up, a new fighter, a notice) are read and closed with their
        // own close, so what waits on them follows.
        popup->OnClosePopup();
    } else {
        popups->ClosePopup(false);
    }
    return true;
}

void AutoPlay::Town(PlayCharacter& my) {
    State& s = S();
    GamePlayManager* match = GamePlayManager::instance();
    if (!s.brainPausedInTown) {
        // Nobody to fight here: the brain rests while autoplay walks the fighter to the gate.
        my.SetAIPause(true);
        s.brainPausedInTown = true;
    }
    StageList* stages = StageList::instance();
    engine::Node* gate = stages && stages->GetCurrentStage()
                             ? FindTagged(stages->GetCurrentStage()->node(), "TownGate")
                             : nullptr;
    if (++s.townFrames > kTownGiveUpFrames || !gate) {
        if (match) match->EnterNextStep();
        return;
    }
    engine::Vec3 toGate = gate->position() - my.node().position();
    toGate.y = 0;
    if (glm::length(toGate) < 0.5f) {
        if (match) match->EnterNextStep();
        return;
    }
    my.OnMove(glm::normalize(toGate));
}

void AutoPlay::PickSkill() {
    State& s = S();
    UIManager* ui = UIManager::instance();
    UIPlay* hud = ui ? ui->GetPlayUI() : nullptr;
    if (!hud || !hud->IsShowSelectSkill()) {
        s.skillFrames = 0;
        return;
    }
    // The cards run their little roulette first; a player taps once it has stopped.
    if (++s.skillFrames < kSettleFrames) return;
    s.skillFrames = 0;
    std::vector<UISelectSkillInfo*> cards;
    for (const auto& card : hud->selectSkillItem)
        if (card && card->node().activeInHierarchy()) cards.push_back(card.get());
    if (cards.empty()) return;
    cards[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cards.size())))]->OnSelect();
}
