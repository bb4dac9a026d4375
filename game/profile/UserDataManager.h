#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/Immortal.h"
#include "game/data/TableTypes.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileWriter.h"
#include "game/profile/UserData.h"
#include "game/profile/UserEtcInfo.h"

// Owns the player's profile and keeps it in the preferences store: UserData encrypted under
// "GameData", UserEtcInfo as plain text under "EtcUserInfo". Every operation that changes a
// record saves that record at once; a save that finds the store locked by another program is
// kept and tried again on later frames and at exit (ProfileWriter). A stored record that cannot
// be read is kept aside, never overwritten (ProfileBackups).
class UserDataManager : public Immortal<UserDataManager> {
public:
    static constexpr const char* kGameDataKey = "GameData";
    static constexpr const char* kEtcInfoKey = "EtcUserInfo";

    // What the player is to be told about the stored profile.
    enum class ProfileNotice {
        None,
        Damaged,   // it could not be read; it is kept aside and a new profile was started
        Restored,  // it could not be read; it is kept aside and an earlier kept profile is back
        NotSaved,  // progress is not reaching the store (locked by another program, or failing)
    };

    UserData userData;
    UserEtcInfo userEtcInfo;
    std::string countryCode;

    // Told when this start is the first of a new day (the application flow's SetDayNewLogin).
    std::function<void()> onDayNewLogin;
    // Told after the nickname changed (the leaderboard moves the player's entry).
    std::function<void()> onNickNameChanged;
    // Told whenever a notice for the player starts waiting (TakeProfileNotice gives it); a save
    // that keeps failing can come at any moment of play.
    std::function<void()> onProfileNotice;
    // Card-shop offers per draw (the game settings' CardSlotAmount); 1 unless set.
    std::function<int()> GetCardSlotAmount = [] { return 1; };

    // Reads both records, creating and saving a new profile when none is stored.
    void Load();
    // Completes the profile once the tables are loaded: grade, starting fighters, login days.
    void Init();
    void Save();
    void SaveEtcInfo();
    // Empties both stored records so that the next Load starts a new profile.
    void ResetData();
    void SetDefaultLanguage();
    std::string GetUserInfoSaveData() const;
    // Replaces the profile with exported text; false (nothing changed, WHY says why when given)
    // when it does not decode. ProfileTransfer reads and writes the export files.
    bool SetUserInfoSaveData(const std::string& data, std::string* why = nullptr);

    const std::string& GetUserKey() const { return userData.UserKey; }
    void SetUserKey(const std::string& key);
    std::string GetFullUserKey() const;
    const std::string& GetCountryCode() const { return countryCode; }
    const std::string& GetNickName() const { return userData.nickName; }
    void SetNickName(const std::string& nickName);

    // Start-up state: false when the key settings are unusable (KeysError says why); the profile
    // is then neither read nor written, so nothing stored is lost.
    bool KeysReady() const { return keys.has_value(); }
    const std::string& KeysError() const { return keysError; }
    // The waiting notices one by one, oldest first, each once; None when none waits.
    ProfileNotice TakeProfileNotice();
    // Where the stored profile that could not be read was kept: a backup key ("GameData.damaged",
    // ...) or, for a store that could not be read, the name of the store's copy.
    const std::string& DamagedProfileKey() const { return damagedKey; }
    // The kept profile that this start restored ("GameData.damaged", ...); empty when none.
    const std::string& RestoredProfileKey() const { return restoredKey; }
    // True while saves have not reached the store yet.
    bool HasUnsavedChanges() const { return writer.HasUnsaved(); }
    // Waits up to WAITMS for the store to take every save still waiting (a tool that exits right
    // after a change); true when none is left.
    bool FlushSaves(int waitMs = ProfileWriter::kExitWaitMs) { return writer.Flush(waitMs); }
    // True when the profile as it is now has reached the store.
    bool IsProfileSaved() const { return keys && profileNotSaved.empty() && !writer.HasUnsaved(); }

    // ---- profile rules ----
    int GetGold() const;
    int GetKey() const;
    int AddGold(int amount);
    int AddKey(int amount);
    bool UseGold(int amount);
    bool UseKey(int amount);

    int GetGrade() const { return userData.grade; }
    int GetExp() const { return userData.exp; }
    void AddExp(int exp);
    void UpgradeGrade();

    int GetCurrentCharacterNo() const { return userData.currentSelectCharacterNo; }
    void SetCurrentCharacterNo(int no);
    std::vector<int> GetUserCharacterNoList() const;
    const UserCharacterInfo* GetCharacterInfo(int characterIndex) const;
    void AddNewCharacter(int characterIndex);
    void SetCharacterLv(int characterNo, int lv);
    void AddCharacterCardAmount(int characterNo, int amount);
    int GetCharacterLvAvg() const;
    const UserCharacterShowAdsInfo* GetCharacterShowAdsInfo(int characterNo) const;
    int GetCharacterShowAdsCount(int characterNo) const;
    void AddCharacterShowAdsAmount(int characterNo);

    int GetChestStep() const { return userData.chestOpenStep; }
    int GetChestOpenTime() const { return userData.chestOpenRemainTime; }
    void UpdateOpenChest(int step);

    void SetShopCardList();
    const std::vector<UserShopCardInfo>& GetShopCardList() const { return userData.shopCardList; }
    int GetShopCardState(int cardNo) const;
    void SetShopCardState(int cardNo, int state);
    int GetShopCardRefreshTime() const { return userData.shopCardRefreshTime; }
    int ShopChestRefreshTime() const { return userData.shopChestRefreshTime; }
    void ShopChestRefreshTime(int value) { userData.shopChestRefreshTime = value; }

    std::vector<int> IsDayLoginUnlockCharacter() const;
    std::vector<int> GetLvUpUnlockCharacter() const;
    bool IsLvUpUnlockCharacter() const;

    int GetCurrentStageNo() const { return userData.currentStageNo; }
    void SetCurrentStageNo(int stageNo);
    int GetCurrentStageStep() const { return userData.currentStageStep; }
    void SetCurrentStageStep(int step);

    int GetSoundState() const { return userEtcInfo.soundState; }
    void SetSoundState(int state);
    int GetNotificationState() const { return userEtcInfo.notificationState; }
    void SetNotificationState(int state);
    LanguageType GetLanguageType() const { return static_cast<LanguageType>(userEtcInfo.languageType); }
    void SetLanguageState(LanguageType languageType);
    int GetReviewState() const { return userEtcInfo.reviewState; }
    // The match controls the player chose: 0 the two sticks, 1 touch mode.
    int GetTouchControl() const { return userEtcInfo.touchControl; }
    void SetTouchControl(int state);
    void SetReviewState(int state);
    void UpdateBattleCount();
    int GetBattleCount() const { return userEtcInfo.battleCount; }
    int GetLoginDay() const { return userEtcInfo.loginDay; }
    bool ChangeNickNameEnable() const { return userEtcInfo.changeNickNameCount == 0; }
    void UpdateChangeNickName();
    void UpdateGoldCoupon();
    int GetGoldCoupon() const { return userData.useGoldCoupon; }

    // ---- store purchases ----
    bool IsPurchaseCredited(const std::string& transactionId) const;
    // Adds GOLD and records TRANSACTIONID as credited, in one save; nothing for a receipt
    // already credited. Returns the new gold.
    int CreditPurchase(const std::string& transactionId, int gold);

    // ---- user keys ----
    // SN in base 34 over "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789", left-padded with '0' to FILLCOUNT.
    static std::string GenAlphabetNumericCode(long long sn, int fillCount);
    // 6 characters of UTC seconds since 2019, 2 of the millisecond, 2 random.
    static std::string GenRandomUserKey();
    static std::string GenerateUserIndex() { return GenRandomUserKey(); }

protected:
    void OnInit() override;
    // Tries saves that found the store locked again.
    void Update() override;
    // Saves what is still waiting, with a longer wait for the lock.
    void OnApplicationQuit() override;

private:
    void CreateNewProfile();
    // What Load found under a record's key.
    struct StoredText {
        enum class Kind { Empty, Text, Damaged, Unavailable };
        Kind kind = Kind::Empty;
        std::string text;
        std::string problem;  // "could not be decoded", ... (Damaged, Unavailable)
        std::string keptAs;   // where the damaged value is kept (Damaged)
    };
    StoredText ReadStored(const std::string& key);
    void LoadUserData();
    void LoadEtcInfo();
    // Keeps VALUE of KEY under a new backup key (or the one already holding it); returns the key.
    std::string KeepDamaged(const std::string& key, const engine::IPrefs::Value& value);
    // The newest kept profile that decodes with the current key, loaded into userData.
    bool RestoreFromBackup(const std::string& skip);
    void Write(const std::string& key, const std::string& text);
    // Gives the player the not-saved notice once the writer says saves keep failing.
    void AfterWrite();
    void AddNotice(ProfileNotice notice);
    static double RealTime();
    void UpdateLoginDay();
    void UpdateCountryCode(const std::string& key);
    UserDataInt& Cell(std::vector<UserDataInt>& list);
    int NowSeconds() const;
    int Today() const;

    std::optional<ProfileKeys> keys;
    std::string keysError;
    std::string damagedKey;
    std::string restoredKey;
    // Why this run leaves a stored record alone (it could not be read, nor kept aside); empty
    // while it saves.
    std::string profileNotSaved;
    std::string etcNotSaved;
    // The store's copy made by this start, shared by both records.
    std::string storeCopy;
    std::vector<ProfileNotice> notices;
    ProfileWriter writer;
};
