#include "game/profile/UserDataManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemInfo.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileJson.h"

namespace {
const engine::Registration<UserDataManager> registration("UserDataManager");
constexpr int kFirstChestHeadStart = 864000;  // ten days: the first chest has no wait
}  // namespace

void UserDataManager::OnInit() {
    // The chest draw spreads card rewards over the fighters this profile owns.
    TableManager::instance()->ownedCharacterNos = [] {
        UserDataManager* self = UserDataManager::instance();
        return self ? self->GetUserCharacterNoList() : std::vector<int>{};
    };
}

int UserDataManager::NowSeconds() const {
    TimeManager* time = TimeManager::instance();
    return time ? time->GetCurrentTime() : 0;
}

int UserDataManager::Today() const {
    TimeManager* time = TimeManager::instance();
    return time ? time->GetCurrentDay() : 0;
}

void UserDataManager::Load() {
    keys = ProfileKeys::Current(keysError);
    if (!keys) {
        engine::Log::Error("profile not loaded: " + keysError);
        return;
    }
    engine::IPrefs& prefs = engine::Prefs::Store();

    std::string stored = prefs.GetString(kGameDataKey);
    if (stored.empty()) {
        CreateNewProfile();
    } else {
        std::optional<UserData> read;
        if (auto plain = AES256Cipher::AES_decrypt(stored, keys->profileKey))
            read = ProfileJson::ReadUserData(*plain);
        if (read) {
            userData = std::move(*read);
        } else {
            // Damaged, or written with another key: keep the text aside, never overwrite it.
            KeepDamagedText(kGameDataKey, stored);
            engine::Log::Error(std::string("the saved profile could not be decoded; it is kept as ") +
                               damagedKey + " and a new profile is started");
            userData = UserData();
            damagedNotice = true;
            CreateNewProfile();
            if (onProfileDamaged) onProfileDamaged();
        }
    }
    if (userData.chestOpenStep == 0) userData.chestOpenStep = 1;
    if (userData.currentStageNo == 0) userData.currentStageNo = 1;

    std::string etc = prefs.GetString(kEtcInfoKey);
    std::optional<UserEtcInfo> readEtc;
    if (!etc.empty()) {
        readEtc = ProfileJson::ReadUserEtcInfo(etc);
        if (!readEtc) {
            KeepDamagedText(kEtcInfoKey, etc);
            engine::Log::Error("the saved settings could not be read; they are kept as " +
                               std::string(kEtcInfoKey) + kDamagedSuffix +
                               " and start again from the defaults");
        }
    }
    if (readEtc) {
        userEtcInfo = *readEtc;
    } else {
        userEtcInfo = UserEtcInfo();
        SetDefaultLanguage();
        userEtcInfo.lastLoginDay = Today();
        userEtcInfo.loginDay = 1;
        SaveEtcInfo();
        if (onDayNewLogin) onDayNewLogin();
    }
    UpdateCountryCode(userData.UserKey);
}

void UserDataManager::CreateNewProfile() {
    UserDataInt gold;
    gold.randValue = engine::Random::Range(100, 10000);
    gold.value -= gold.randValue;
    userData.goldList.push_back(gold);
    UserDataInt key;
    key.randValue = engine::Random::Range(100, 10000);
    key.value -= key.randValue;
    userData.keyList.push_back(key);
    userData.chestOpenStep = 1;
    userData.chestOpenRemainTime = NowSeconds() - kFirstChestHeadStart;
    userData.currentStageNo = 1;
    userData.currentStageStep = 0;
    Save();
}

void UserDataManager::KeepDamagedText(const std::string& key, const std::string& text) {
    engine::IPrefs& prefs = engine::Prefs::Store();
    // An earlier damaged copy with other text is kept too: the backup never replaces a backup.
    std::string backup = key + kDamagedSuffix;
    for (int n = 2; prefs.HasKey(backup) && prefs.GetString(backup) != text; ++n)
        backup = key + kDamagedSuffix + "." + std::to_string(n);
    if (!prefs.SetString(backup, text))
        engine::Log::Error("could not keep the damaged " + key + " as " + backup);
    if (key == kGameDataKey) damagedKey = backup;
}

bool UserDataManager::TakeDamagedProfileNotice() {
    bool notice = damagedNotice;
    damagedNotice = false;
    return notice;
}

void UserDataManager::Init() {
    UpgradeGrade();
    for (auto& [no, character] : TableManager::instance()->CharacterList) {
        if (character->UnlockLv != 1 || character->isDefault != 1) continue;
        AddNewCharacter(no);
        if (userData.currentSelectCharacterNo == 0) SetCurrentCharacterNo(no);
    }
    UpdateLoginDay();
}

void UserDataManager::UpdateLoginDay() {
    int today = Today();
    if (userEtcInfo.lastLoginDay == today) return;
    userEtcInfo.loginDay += today - userEtcInfo.lastLoginDay;
    userEtcInfo.lastLoginDay = today;
    SaveEtcInfo();
    if (onDayNewLogin) onDayNewLogin();
}

void UserDataManager::Save() {
    if (!keys) {
        engine::Log::Error("profile not saved: " + keysError);
        return;
    }
    std::string text = AES256Cipher::AES_encrypt(ProfileJson::Write(userData), keys->profileKey);
    if (text.empty() || !engine::Prefs::Store().SetString(kGameDataKey, text))
        engine::Log::Error("the profile could not be saved");
}

void UserDataManager::SaveEtcInfo() {
    if (!keys) {
        engine::Log::Error("settings not saved: " + keysError);
        return;
    }
    if (!engine::Prefs::Store().SetString(kEtcInfoKey, ProfileJson::Write(userEtcInfo)))
        engine::Log::Error("the settings could not be saved");
}

void UserDataManager::ResetData() {
    engine::IPrefs& prefs = engine::Prefs::Store();
    prefs.SetString(kGameDataKey, "");
    prefs.SetString(kEtcInfoKey, "");
}

void UserDataManager::SetDefaultLanguage() {
    userEtcInfo.languageType =
        static_cast<int>(engine::SystemLanguageCode() == "ko" ? LanguageType::KOR : LanguageType::ENG);
}

std::string UserDataManager::GetUserInfoSaveData() const {
    if (!keys) return "";
    return AES256Cipher::AES_encrypt(ProfileJson::Write(userData), keys->exportKey);
}

bool UserDataManager::SetUserInfoSaveData(const std::string& data) {
    if (!keys) return false;
    std::optional<UserData> read;
    if (auto plain = AES256Cipher::AES_decrypt(data, keys->exportKey))
        read = ProfileJson::ReadUserData(*plain);
    if (!read) {
        engine::Log::Error("the profile text could not be decoded; the profile is unchanged");
        return false;
    }
    userData = std::move(*read);
    Save();
    return true;
}

void UserDataManager::UpdateCountryCode(const std::string& key) {
    if (key.size() == 12) countryCode = key.substr(10, 2);
}

void UserDataManager::SetUserKey(const std::string& key) {
    userData.UserKey = key;
    countryCode.clear();
    UpdateCountryCode(key);
    Save();
}

std::string UserDataManager::GetFullUserKey() const {
    return userData.UserKey + engine::Base64Encode(userData.nickName);
}

void UserDataManager::SetNickName(const std::string& nickName) {
    userData.nickName = nickName;
    Save();
}

std::string UserDataManager::GenAlphabetNumericCode(long long sn, int fillCount) {
    static const char kDigits[] = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
    std::string code;
    if (sn < 0) sn = 0;
    do {
        code.insert(code.begin(), kDigits[sn % 34]);
        sn /= 34;
    } while (sn > 0);
    while (static_cast<int>(code.size()) < fillCount) code.insert(code.begin(), '0');
    return code;
}
