/*
 * Gives the shell tests a common starting state and short helpers for building nodes and passing
 * time. SetUp installs settings, clock and profile in that order, so loading the profile already
 * sees the other two. A derived fixture calls this SetUp first and then adds its own tables and
 * widgets.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Node.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIConfig.h"
#include "game/ui/UIGoodsList.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "tests/support/FreshGame.h"

// A fresh process with a profile in memory, test keys, a fixed clock and an empty catalogue.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:00"), 0);
        UserDataManager::GetOrCreate()->Load();
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it encloses
    // the whole test.
    FreshGame fresh;

    UserDataManager* Profile() { return UserDataManager::instance(); }
    // One frame is a sixtieth of a second, so Frames(4 * 60) plays 4 seconds. The wall clock is
    // set separately.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    static engine::Node* Widget(const char* name, engine::Node* parent) {
        engine::Node* n = engine::Node::Create(name, parent);
        n->AddComponent<engine::ui::RectTransform>();
        return n;
    }
    static engine::Node* Canvas(const char* name) {
        engine::Node* n = engine::Node::Create(name);
        n->AddComponent<engine::ui::Canvas>();
        return n;
    }
};
