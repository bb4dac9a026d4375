/*
 * Gives profile tests their own store, keys and clock, together with helpers that fill tables and
 * decode what was saved. SetUp puts these in place but creates no manager, so a test can still
 * prepare the store before the first Load. Restart followed by Load then shows what really reached
 * the store.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/UserDataManager.h"
#include "tests/support/FreshGame.h"

// A fresh process for profile tests: in-memory preferences, test keys, a fixed local clock, an
// empty table catalogue.
class ProfileTest : public ::testing::Test {
protected:
    // Both keys are 32 ASCII characters long, as the profile code demands, and they differ so that
    // text under one does not decrypt with the other.
    static constexpr const char* kProfileKey = "TestProfileKey_0123456789abcdefg";
    static constexpr const char* kExportKey = "TestExportKey_ABCDEFGHIJKLMNOPQR";

    void SetUp() override {
        auto store = std::make_unique<engine::MemoryPrefs>();
        // Taken before the move, which leaves store empty.
        prefs = store.get();
        engine::Prefs::Use(std::move(store));
        UseKeys(kProfileKey, kExportKey);
        SetDay("2026-03-10T12:00:00");
    }
    void UseKeys(const std::string& profileKey, const std::string& exportKey) {
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = profileKey;
        settings->values["exportKey"] = exportKey;
        engine::Settings::Use(std::move(settings));
    }
    // The text must parse, because the result is dereferenced without a check.
    void SetDay(const char* local) { engine::WallClock::SetLocal(*engine::WallClock::Parse(local), 0); }
    int Now() { return TimeManager::GetOrCreate()->GetCurrentTime(); }
    int Today() { return TimeManager::GetOrCreate()->GetCurrentDay(); }

    // The manager of a new start of the game: the previous one is gone, the store stays.
    UserDataManager* Restart() {
        FreshGame::Restart();
        return UserDataManager::GetOrCreate();
    }
    std::string StoredJson() {
        // Decrypts with kProfileKey even after UseKeys has set another key; text that fails to
        // decrypt gives a marker that no JSON equals.
        auto plain = AES256Cipher::AES_decrypt(prefs->GetString("GameData"), kProfileKey);
        return plain.value_or("<undecodable>");
    }
    void AddFighter(int no, int unlockLv, int isDefault, ItemPriceType priceType = ItemPriceType::gold,
                    int price = 0) {
        TableCharacterInfo info;
        info.No = no;
        info.UnlockLv = unlockLv;
        info.isDefault = isDefault;
        info.PriceType = priceType;
        info.Price = price;
        TableManager::GetOrCreate()->CharacterList.TryAdd(no,
                                                          std::make_shared<const TableCharacterInfo>(info));
    }

    FreshGame fresh;
    // Not owned: engine::Prefs holds the store, so a test that installs another one must set this
    // pointer again before using it.
    engine::MemoryPrefs* prefs = nullptr;
};
