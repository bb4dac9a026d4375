#pragma once
#include <memory>

#include "engine/core/Node.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Settings.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_Respawn.h"
#include "game/ui/UIPopup_RewardAds.h"

// What a test of a real match sets up around it, shared by the match's and the brains' tests.

// Test keys, a fixed clock and a profile in memory playing fighter 1.
inline UserDataManager* UseTestProfile() {
    auto settings = std::make_unique<engine::MemorySettings>();
    settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
    settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
    engine::Settings::Use(std::move(settings));
    engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:00"), 0);
    UserDataManager* profile = UserDataManager::GetOrCreate();
    profile->Load();
    profile->SetCurrentCharacterNo(1);
    return profile;
}

// The popup layer under HUD with the panels a match opens, handed to the UI shell.
inline UIPopupManager* AddMatchPopups(UIPlay& hud) {
    auto* popups = engine::Node::Create("Popup", &hud.node())->AddComponent<UIPopupManager>();
    auto slot = [popups]<class T>(const char* name) {
        engine::Node* n = engine::Node::Create(name, &popups->node());
        n->AddComponent<T>();
        return n;
    };
    popups->Pop_StageNextStep = slot.operator()<UIPopupStageNextStep>("Pop_StageNextStep");
    popups->Pop_GameResult = slot.operator()<UIPopupGameResult>("Pop_GameResult");
    popups->Popup_Respawn = slot.operator()<UIPopup_Respawn>("Popup_Respawn");
    popups->Popup_RewardAds = slot.operator()<UIPopup_RewardAds>("Popup_RewardAds");
    popups->Pop_Loading2 = engine::Node::Create("Pop_Loading2", &popups->node());
    if (UIManager* ui = UIManager::instance()) ui->UI_Popup = popups;
    popups->Init();
    return popups;
}
