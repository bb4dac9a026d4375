#include "game/match/GameManager.h"

#include "game/match/ReplayRecorder.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/match/GamePlayManager.h"
#include "game/matchinfo/GameConfig.h"
#include "game/online/BannerManager.h"
#include "game/online/LocalizeManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/services/FireBaseVantor.h"
#include "game/services/InAppPurchase.h"
#include "game/services/VantorAppLovin.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopupManager.h"

namespace {
// The loading bar's share of the boot before the tables load; the tables fill the rest.
constexpr float kTablesProgressStart = 0.5f;

void SetBarProgress(float progress) {
    if (BannerManager* b = BannerManager::instance()) b->SetLoadingProgress(progress);
}
}  // namespace

LanguageType GameManager::GetLanguageType() const {
    UserDataManager* profile = UserDataManager::instance();
    return profile ? profile->GetLanguageType() : LanguageType::ENG;
}

void GameManager::Start() {
    // The UI shell asks for the exit through its hook, so it needs no knowledge of the flow.
    if (UIManager* ui = UIManager::instance()) {
        engine::Ref<GameManager> self(this);
        ui->onExitConfirmed = [self] {
            if (self) self->ApplicationExit();
        };
        ui->onGamePlayStart = [self](int stage) {
            if (self) self->GamePlayStart(stage);
        };
    }
    StartRoutine(StartUp());
}

engine::Routine GameManager::StartUp() {
    co_await engine::Wait(startDelay);
    GameLoad();
}

void GameManager::GameLoad() {
    // The start-up brings up the clock, the profile and each service it initialises: one the
    // scene does not hold is made here. The managers with designer content are only found.
    engine::Application::targetFrameRate = 60;
    engine::Application::screenNeverSleeps = true;
    if (TimeManager* clock = TimeManager::GetOrCreate()) clock->GetCurrentTime();
    UserDataManager* profile = UserDataManager::GetOrCreate();
    if (profile) {
        engine::Ref<GameManager> self(this);
        profile->onDayNewLogin = [self] {
            if (self) self->SetDayNewLogin();
        };
        // A save that keeps failing is told as soon as the lobby is up, even in the middle of play.
        profile->onProfileNotice = [self] {
            if (self && self->loaded) self->ShowProfileNotices();
        };
        profile->Load();
    }
    // The controls the player chose in the settings; the two sticks unless touch mode was picked.
    if (PlayController* controls = PlayController::GetOrCreate()) {
        if (profile && profile->GetTouchControl() == 1)
            controls->OnSelectTouchMode();
        else
            controls->OnSelectPadMode();
    }
    if (AdManager* ads = AdManager::GetOrCreate()) {
        // The pacing between interstitials is the designers' setting.
        if (GameConfig* config = GameConfig::instance())
            ads->SetRefreshInterstitialTime(config->refreshInterstitialTime);
        ads->Init();
    }
    FireBaseVantor::GetOrCreate();
    if (FBInit* fb = FBInit::GetOrCreate()) fb->InitFB();
    if (VantorAppLovin* network = VantorAppLovin::GetOrCreate()) network->Initialize();
    if (profile && profile->GetSoundState() == 1) engine::AudioListener::SetPause(true);

    engine::Ref<GameManager> self(this);
    StartRoutine(LoadTables([self] {
        if (self) self->OnTablesLoaded();
    }));
}

engine::Routine GameManager::LoadTables(std::function<void()> finish) {
    TableManager* tables = TableManager::GetOrCreate();
    SetBarProgress(kTablesProgressStart);
    co_await engine::NextFrame();
    // One table a frame, in the catalogue's own order; its countdown calls FINISH after the last
    // table has been filed, whenever its reader answers.
    tables->BeginLoad(std::move(finish));
    const size_t count = TableManager::LoadOrder().size();
    for (size_t i = 0; i < count; ++i) {
        tables->RunLoader(i);
        SetBarProgress(kTablesProgressStart +
                       (1 - kTablesProgressStart) * static_cast<float>(i + 1) / static_cast<float>(count));
        if (i + 1 < count) co_await engine::NextFrame();
    }
}

void GameManager::OnTablesLoaded() {
    if (InAppPurchase* store = InAppPurchase::GetOrCreate()) store->Init();
    if (LocalizeManager* localize = LocalizeManager::GetOrCreate())
        localize->ChangeLanguage(GetLanguageType());
    if (UserDataManager* profile = UserDataManager::instance()) profile->Init();
    if (UIManager* ui = UIManager::instance()) ui->InitUI();
    if (BannerManager* banner = BannerManager::instance()) {
        banner->ShowLogo(false);
        banner->ShowLoadingBar(false);
    }
    if (SoundManager* sound = SoundManager::instance()) sound->PlayBGLobby();
    loaded = true;
    // The lobby is on screen now: fighters earned by login days are granted and presented here,
    // once per start.
    CheckUnlockCharacter();
    // Opened last so it sits on top: the player reads why the progress is gone before any
    // fighter the new profile unlocks is presented.
    ShowProfileNotices();
}

void GameManager::ShowProfileNotices() {
    UserDataManager* profile = UserDataManager::instance();
    UIManager* ui = UIManager::instance();
    UIPopupManager* popups = ui ? ui->GetPopup() : nullptr;
    if (!profile || !popups) return;
    // A notice already on screen is not replaced; ours follow when the player has read it.
    if (popups->Pop_Notice && popups->Pop_Notice->activeSelf()) return;
    int wordCode = 0;
    switch (profile->TakeProfileNotice()) {
        case UserDataManager::ProfileNotice::None:
            return;
        case UserDataManager::ProfileNotice::Damaged:
            wordCode = kDamagedProfileWordCode;
            break;
        case UserDataManager::ProfileNotice::Restored:
            wordCode = kRestoredProfileWordCode;
            break;
        case UserDataManager::ProfileNotice::NotSaved:
            wordCode = kProfileNotSavedWordCode;
            break;
    }
    // One notice at a time: the next waits until this one is closed.
    engine::Ref<GameManager> self(this);
    popups->OpenPopup_Notice(UIPopupOKStype::OKOnly, wordCode, [self](int) {
        if (self) self->ShowProfileNotices();
    });
}

void GameManager::GamePlayStart(int selectStageNo) {
    if (GamePlayManager* play = GamePlayManager::instance()) play->StartPlay(selectStageNo, 1);
}

void GameManager::GameEnd() {
    engine::Log::Info("Game End ");
    ReplayRecorder::OnRunEnd();
    StartRoutine(BackToLobby());
}

engine::Routine GameManager::BackToLobby() {
    if (UIManager* ui = UIManager::instance()) ui->SetMain();
    UserDataManager* profile = UserDataManager::instance();
    if (profile && !profile->GetReviewState()) {
        int stage = profile->GetCurrentStageNo();
        if ((stage == 2 || stage == 4) && isVictory)
            if (UIManager* ui = UIManager::instance(); ui && ui->GetPopup()) ui->GetPopup()->OpenPopup_Rate();
    }
    isVictory = false;
    if (SoundManager* sound = SoundManager::instance()) sound->PlayBGLobby();
    co_await engine::Wait(1.0f);
}

void GameManager::ReLoadGame() {
    if (UIManager* ui = UIManager::instance()) ui->InitUI();
}

void GameManager::ApplicationExit() {
    StartRoutine(ExitAfterDelay());
}

engine::Routine GameManager::ExitAfterDelay() {
    // Real time: the player may confirm while a paused match holds the game clock at 0.
    co_await engine::WaitRealtime(0.5f);
    engine::Application::Quit();
}

void GameManager::OnApplicationPause(bool paused) {
    if (!paused) engine::Notifications::CancelAll();
}

void GameManager::CheckUnlockCharacter() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    std::vector<int> list = profile->IsDayLoginUnlockCharacter();
    if (!list.empty()) {
        for (int no : list) {
            profile->AddNewCharacter(no);
            if (FBInit* fb = FBInit::instance())
                fb->LogEvent("GetCharacter", std::nullopt, {{"Character", std::to_string(no)}});
        }
        ShowUnlockCharacter(std::move(list));
        return;
    }
    if (isDayNewLogin && profile->IsLvUpUnlockCharacter())
        if (UIManager* ui = UIManager::instance(); ui && ui->GetPopup())
            ui->GetPopup()->OpenPopup_CharacterLvUpInfo();
}

void GameManager::ShowUnlockCharacter(std::vector<int> list) {
    UIManager* ui = UIManager::instance();
    UIPopupManager* popups = ui ? ui->GetPopup() : nullptr;
    if (!list.empty()) {
        int no = list.front();
        list.erase(list.begin());
        if (!popups) return;
        engine::Ref<GameManager> self(this);
        popups->OpenPopup_GetCharacter(no, [self, list](int) {
            if (self) self->ShowUnlockCharacter(list);
        });
        return;
    }
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->ProcessMessage(UIMessage(UIMessageDefine::RefreshLobbyCharacter));
    UserDataManager* profile = UserDataManager::instance();
    if (isDayNewLogin && profile && profile->IsLvUpUnlockCharacter() && popups)
        popups->OpenPopup_CharacterLvUpInfo();
}
