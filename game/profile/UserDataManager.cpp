/*
 * Loads the player's two records from the preferences store, keeps them in memory as userData and
 * userEtcInfo, and writes a record back through one queued writer after a change. Load comes
 * first: it obtains the keys, sorts what it finds under each key into empty, text, damaged or
 * unavailable, and from that decides whether to use the record, restore a backup or start afresh.
 * Init follows once the tables are loaded, since it compares the profile with them. When a record
 * can be neither read nor kept aside, a reason string is set that makes its save function return
 * early, so the stored bytes survive the run. Problems reach the player through a small queue of
 * notices.
 */
#include "game/profile/UserDataManager.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SystemInfo.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileBackups.h"
#include "game/profile/ProfileJson.h"

namespace {
const engine::Registration<UserDataManager> registration("UserDataManager");
constexpr int kFirstChestHeadStart = 864000;  // ten days: the first chest has no wait
}  // namespace

// The callback looks the manager up on each call instead of capturing this, so it gives an empty
// list, not a dangling pointer, when no instance exists.
void UserDataManager::OnInit() {
    // The chest draw spreads card rewards over the fighters this profile owns.
    TableManager::GetOrCreate()->ownedCharacterNos = [] {
        UserDataManager* self = UserDataManager::instance();
        return self ? self->GetUserCharacterNoList() : std::vector<int>{};
    };
}

// Gives 0 when there is no TimeManager; the times stored in the profile come from this clock.
int UserDataManager::NowSeconds() const {
    TimeManager* time = TimeManager::GetOrCreate();
    return time ? time->GetCurrentTime() : 0;
}

int UserDataManager::Today() const {
    TimeManager* time = TimeManager::GetOrCreate();
    return time ? time->GetCurrentDay() : 0;
}

// The keys come first because the profile cannot be decrypted without them; without keys both
// records keep their in-memory defaults and nothing is read. onDayNewLogin has to be set before
// this call, as LoadEtcInfo fires it when the settings start from the defaults.
void UserDataManager::Load() {
    keys = ProfileKeys::Current(keysError);
    if (!keys) {
        engine::Log::Error("profile not loaded: " + keysError);
        return;
    }
    LoadUserData();
    // Chest steps and stages count from 1, so a stored 0 is raised here. The correction is in
    // memory and reaches the store with the next save.
    if (userData.chestOpenStep == 0) userData.chestOpenStep = 1;
    if (userData.currentStageNo == 0) userData.currentStageNo = 1;
    LoadEtcInfo();
    UpdateCountryCode(userData.UserKey);
}

// Turns the store's answer into one of four kinds for both loaders. Damaged means the old value
// has been handed over for keeping, so the record may be overwritten; Unavailable means it has
// not, so the caller must block saving.
UserDataManager::StoredText UserDataManager::ReadStored(const std::string& key) {
    using Status = engine::IPrefs::ReadResult::Status;
    engine::IPrefs& prefs = engine::Prefs::Store();
    engine::IPrefs::ReadResult read = prefs.Read(key);
    StoredText stored;
    switch (read.status) {
        case Status::Missing:
            break;
        case Status::Found:
            if (const int* number = std::get_if<int>(&read.value)) {
                // Nothing of the game writes a number here: another program did, or the store mixed
                // its rows up. Either way it is not ours to throw away.
                stored.kind = StoredText::Kind::Damaged;
                stored.problem = "holds the number " + std::to_string(*number) + " instead of text";
                stored.keptAs = KeepDamaged(key, read.value);
            } else if (!std::get<std::string>(read.value).empty()) {
                // An empty string does not get here and leaves the kind at Empty, just like a
                // missing key. That is how the blanks written by ResetData lead to a new profile.
                stored.kind = StoredText::Kind::Text;
                stored.text = std::move(std::get<std::string>(read.value));
            }
            break;
        case Status::Busy:
            // Another program holds the store longer than a read waits: the record is there but
            // unknown, so this run must not write over it.
            stored.kind = StoredText::Kind::Unavailable;
            stored.problem = "could not be read (" + read.error + ")";
            break;
        case Status::Failed: {
            // A damaged page: the value cannot be read, so the whole store is copied aside, as it
            // is, before anything is written over it.
            stored.problem = "could not be read (" + read.error + ")";
            std::string error;
            // One copy of the store serves the whole run: if the profile read fails and then the
            // settings read fails too, the second failure reuses the name of the first copy.
            if (storeCopy.empty()) storeCopy = prefs.KeepCopy(error).value_or("");
            if (storeCopy.empty()) {
                // With no copy to fall back on, overwriting would lose the data for good, so the
                // record is treated like a busy one.
                stored.kind = StoredText::Kind::Unavailable;
                stored.problem += ", nor could the store be copied aside (" + error + ")";
            } else {
                stored.kind = StoredText::Kind::Damaged;
                stored.keptAs = storeCopy;
            }
            break;
        }
    }
    return stored;
}

std::string UserDataManager::KeepDamaged(const std::string& key, const engine::IPrefs::Value& value) {
    std::string backup = ProfileBackups::KeyFor(engine::Prefs::Store(), writer, key, value);
    // Through the writer: a locked store keeps the backup waiting, and it always lands before the
    // record that replaces the damaged one.
    writer.Write(backup, value, RealTime());
    AfterWrite();
    return backup;
}

// There are four ways out: the decoded record, a new profile when nothing is stored, an unsaved
// new profile when the record is out of reach, or a restored or new profile that replaces a
// damaged one.
void UserDataManager::LoadUserData() {
    StoredText stored = ReadStored(kGameDataKey);
    if (stored.kind == StoredText::Kind::Text) {
        std::optional<UserData> read;
        // Decrypting and parsing can each fail, and both failures leave read empty, so they share
        // the damaged path below.
        if (auto plain = AES256Cipher::AES_decrypt(stored.text, keys->profileKey))
            read = ProfileJson::ReadUserData(*plain);
        if (read) {
            userData = std::move(*read);
            return;
        }
        // Damaged, or written with another key.
        stored.kind = StoredText::Kind::Damaged;
        stored.problem = "could not be decoded";
        stored.keptAs = KeepDamaged(kGameDataKey, stored.text);
    }
    if (stored.kind == StoredText::Kind::Empty) {
        CreateNewProfile();
        return;
    }
    // CreateNewProfile appends its currency cells, and element 0 is the one in use, so the lists
    // have to be empty before it runs.
    userData = UserData();
    if (stored.kind == StoredText::Kind::Unavailable) {
        engine::Log::Error("the saved profile " + stored.problem +
                           "; it is left as it is, and this run plays a new profile that is not saved");
        // This must be set before CreateNewProfile, which ends in Save: with the reason still
        // empty, that save would overwrite the stored profile that could not be read.
        profileNotSaved = stored.problem;
        CreateNewProfile();
        AddNotice(ProfileNotice::NotSaved);
        return;
    }
    damagedKey = stored.keptAs;
    // keptAs holds either a backup key or the name of the store copy; comparing it with storeCopy
    // tells which, so the log can word it properly.
    bool copied = stored.keptAs == storeCopy;
    std::string kept = copied ? "it is kept in " + stored.keptAs + ", a copy of the preferences store,"
                              : "it is kept as " + stored.keptAs;
    // The value just set aside is passed as the one to skip, because it has already failed to
    // decode.
    if (RestoreFromBackup(stored.keptAs)) {
        engine::Log::Error("the saved profile " + stored.problem + "; " + kept + " and the profile kept as " +
                           restoredKey + " is restored");
        // Puts the restored profile under the main key, so the next start reads it directly
        // instead of going through the backups again.
        Save();
        AddNotice(ProfileNotice::Restored);
    } else {
        engine::Log::Error("the saved profile " + stored.problem + "; " + kept +
                           " and a new profile is started");
        CreateNewProfile();
        AddNotice(ProfileNotice::Damaged);
    }
}

// Tries the backups from newest to oldest and stops at the first that decrypts and parses. Entries
// that cannot be read or hold a number are passed over, and userData is not touched until a whole
// record has been decoded, so false means it is unchanged.
bool UserDataManager::RestoreFromBackup(const std::string& skip) {
    engine::IPrefs& prefs = engine::Prefs::Store();
    for (const std::string& backup : ProfileBackups::NewestFirst(prefs, kGameDataKey)) {
        if (backup == skip) continue;
        engine::IPrefs::ReadResult read = prefs.Read(backup);
        const std::string* text = std::get_if<std::string>(&read.value);
        if (read.status != engine::IPrefs::ReadResult::Status::Found || !text) continue;
        std::optional<UserData> restored;
        if (auto plain = AES256Cipher::AES_decrypt(*text, keys->profileKey))
            restored = ProfileJson::ReadUserData(*plain);
        if (!restored) continue;
        // The backup stays where it is: should this profile be lost again, it is still there.
        userData = std::move(*restored);
        restoredKey = backup;
        return true;
    }
    return false;
}

// The settings are plain text, so there is no decryption step, and there is no search for an older
// backup: a damaged record is kept aside and the defaults take over. Trouble here is logged
// without a notice to the player.
void UserDataManager::LoadEtcInfo() {
    StoredText stored = ReadStored(kEtcInfoKey);
    std::optional<UserEtcInfo> readEtc;
    if (stored.kind == StoredText::Kind::Text) {
        readEtc = ProfileJson::ReadUserEtcInfo(stored.text);
        if (!readEtc) {
            stored.kind = StoredText::Kind::Damaged;
            stored.problem = "could not be read";
            stored.keptAs = KeepDamaged(kEtcInfoKey, stored.text);
        }
    }
    if (stored.kind == StoredText::Kind::Damaged) {
        engine::Log::Error("the saved settings " + stored.problem + "; they are kept " +
                           (stored.keptAs == storeCopy
                                ? "in " + stored.keptAs + ", a copy of the preferences store,"
                                : "as " + stored.keptAs) +
                           " and start again from the defaults");
    } else if (stored.kind == StoredText::Kind::Unavailable) {
        engine::Log::Error(
            "the saved settings " + stored.problem +
            "; they are left as they are, and this run starts from the defaults without saving them");
        // Set before the SaveEtcInfo call further down, which would otherwise write the defaults
        // over the record that could not be read.
        etcNotSaved = stored.problem;
    }
    // A record that was read returns before the login-day lines; days passed since the last login
    // are added later by UpdateLoginDay, from Init.
    if (readEtc) {
        userEtcInfo = *readEtc;
        return;
    }
    userEtcInfo = UserEtcInfo();
    SetDefaultLanguage();
    // Storing today as the last login makes UpdateLoginDay return early when Init runs on the same
    // day, so the first day is neither counted nor announced twice.
    userEtcInfo.lastLoginDay = Today();
    userEtcInfo.loginDay = 1;
    SaveEtcInfo();
    if (onDayNewLogin) onDayNewLogin();
}

// Expects userData with empty lists. Each currency starts at a balance of 0 split over two
// numbers: a randValue of 2500 gives a value of -2500, and their sum is 0.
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
    // Moves the start of the wait into the past: at clock second 1,700,000,000 the stored time is
    // 1,699,136,000, so 864,000 seconds already count as waited.
    userData.chestOpenRemainTime = NowSeconds() - kFirstChestHeadStart;
    userData.currentStageNo = 1;
    userData.currentStageStep = 0;
    Save();
}

void UserDataManager::Write(const std::string& key, const std::string& text) {
    writer.Write(key, text, RealTime());
    AfterWrite();
}

// Called after a write is handed over and after each retry in Update, so a notice can come from a
// later frame as well as from the save itself.
void UserDataManager::AfterWrite() {
    if (writer.TakeStuck()) AddNotice(ProfileNotice::NotSaved);
}

// The writer is timed by the engine's real-time clock, not by the TimeManager clock that dates the
// profile's contents.
double UserDataManager::RealTime() {
    return engine::Time::realtimeSinceStartup();
}

void UserDataManager::Update() {
    if (!writer.HasUnsaved()) return;
    writer.Update(RealTime());
    AfterWrite();
}

// Blocks for up to kExitWaitMs while saves are still waiting. No later frame can retry them, so a
// failure is logged here with the writer's last error.
void UserDataManager::OnApplicationQuit() {
    Immortal<UserDataManager>::OnApplicationQuit();
    if (writer.HasUnsaved() && !writer.Flush(ProfileWriter::kExitWaitMs))
        engine::Log::Error("the profile could not be saved before the game closed (" + writer.LastError() +
                           "); the progress since the last save is lost");
}

// A kind that is already waiting is not queued twice, but the callback runs either way. The notice
// is queued before the call, so a listener can take it at once with TakeProfileNotice.
void UserDataManager::AddNotice(ProfileNotice notice) {
    if (std::find(notices.begin(), notices.end(), notice) == notices.end()) notices.push_back(notice);
    if (onProfileNotice) onProfileNotice();
}

UserDataManager::ProfileNotice UserDataManager::TakeProfileNotice() {
    if (notices.empty()) return ProfileNotice::None;
    ProfileNotice notice = notices.front();
    notices.erase(notices.begin());
    return notice;
}

// Needs Load and the tables to have been completed. The grade, the starting fighters and the login
// day are brought up to date in turn, each saving when it changed something.
void UserDataManager::Init() {
    UpgradeGrade();
    // The default fighters are filed first and the profile is saved once: a save (and a search
    // of the owned list) for each of them made the start take time that grew with the square of
    // the fighter table.
    std::unordered_set<int> owned;
    for (const UserCharacterInfo& c : userData.characterList) owned.insert(c.characterNo);
    bool changed = false;
    for (auto& [no, character] : TableManager::GetOrCreate()->CharacterList) {
        if (character->UnlockLv != 1 || character->isDefault != 1) continue;
        // insert reports false for a fighter already owned: with 1 owned and 1 and 2 as defaults,
        // just 2 is added, at level 1 with no cards.
        if (owned.insert(no).second) {
            userData.characterList.push_back({no, 1, 0});
            changed = true;
        }
        // With no fighter selected, the first default in table order is taken, whether it was
        // added just now or owned before.
        if (userData.currentSelectCharacterNo == 0) {
            userData.currentSelectCharacterNo = no;
            changed = true;
        }
    }
    if (changed) Save();
    UpdateLoginDay();
}

void UserDataManager::UpdateLoginDay() {
    int today = Today();
    if (userEtcInfo.lastLoginDay == today) return;
    // Counts calendar days, not starts of the game: with loginDay 3, last login on day 100 and
    // today day 104, it becomes 7. The difference must be taken before lastLoginDay is
    // overwritten.
    userEtcInfo.loginDay += today - userEtcInfo.lastLoginDay;
    userEtcInfo.lastLoginDay = today;
    SaveEtcInfo();
    if (onDayNewLogin) onDayNewLogin();
}

// Writes the whole profile each time: to JSON, encrypted with the profile key, then to the writer.
// Returning does not mean the text has reached the store; IsProfileSaved answers that.
void UserDataManager::Save() {
    if (!keys) {
        engine::Log::Error("profile not saved: " + keysError);
        return;
    }
    if (!profileNotSaved.empty()) return;  // said at Load; the stored profile stays as it is
    std::string text = AES256Cipher::AES_encrypt(ProfileJson::Write(userData), keys->profileKey);
    // An empty result means encryption failed. It must not be written, because an empty record
    // counts as no profile at the next Load.
    if (text.empty()) {
        engine::Log::Error("the profile could not be saved");
        return;
    }
    Write(kGameDataKey, text);
}

// The settings are not encrypted, yet the keys are still required: a run without them skips Load,
// so userEtcInfo holds defaults that would replace the player's real settings.
void UserDataManager::SaveEtcInfo() {
    if (!keys) {
        engine::Log::Error("settings not saved: " + keysError);
        return;
    }
    if (!etcNotSaved.empty()) return;
    Write(kEtcInfoKey, ProfileJson::Write(userEtcInfo));
}

// Blanks the stored text and leaves the records in memory alone, so a Save or SaveEtcInfo before
// the next Load would store them again.
void UserDataManager::ResetData() {
    Write(kGameDataKey, "");
    Write(kEtcInfoKey, "");
}

// Picks Korean for the system code "ko" and English for everything else. It does not save; the
// caller does.
void UserDataManager::SetDefaultLanguage() {
    userEtcInfo.languageType =
        static_cast<int>(engine::SystemLanguageCode() == "ko" ? LanguageType::KOR : LanguageType::ENG);
}

// Uses the export key, not the profile key of the stored record, so the text has to come back
// through SetUserInfoSaveData. Empty when there are no keys or encryption fails.
std::string UserDataManager::GetUserInfoSaveData() const {
    if (!keys) return "";
    return AES256Cipher::AES_encrypt(ProfileJson::Write(userData), keys->exportKey);
}

// Decodes into a local record and replaces userData after both decryption and parsing have
// succeeded, so a bad text costs the player nothing.
bool UserDataManager::SetUserInfoSaveData(const std::string& data, std::string* why) {
    auto fail = [&](const std::string& reason) {
        engine::Log::Error("the profile text could not be decoded (" + reason +
                           "); the profile is unchanged");
        if (why) *why = reason;
        return false;
    };
    if (!keys) return fail(keysError);
    auto plain = AES256Cipher::AES_decrypt(data, keys->exportKey);
    if (!plain)
        return fail(
            "it does not decrypt with the configured export key: damaged, not a profile export, or "
            "exported with another key");
    std::optional<UserData> read = ProfileJson::ReadUserData(*plain);
    if (!read) return fail("it decrypts but holds no profile record");
    userData = std::move(*read);
    // The country code comes from the user key, which the imported record brings along.
    countryCode.clear();
    UpdateCountryCode(userData.UserKey);
    Save();
    return true;
}

// The code is the last two characters of a 12-character key, so "AAAAAABBCCKR" gives "KR". Other
// lengths leave countryCode as it was, which is why callers that change the key clear it first.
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

// The comparison has to come before the assignment. Saving happens even for the same name, while
// listeners hear of a real change, after the save.
void UserDataManager::SetNickName(const std::string& nickName) {
    bool changed = userData.nickName != nickName;
    userData.nickName = nickName;
    Save();
    if (changed && onNickNameChanged) onNickNameChanged();
}

// The alphabet has 34 signs, A standing for 0, and leaves out both O and 0, so the padding cannot
// be mistaken for a digit. For 35 and a width of 3, the remainders 1 and 1 give "BB", padded to
// "0BB". A code longer than fillCount is not cut.
std::string UserDataManager::GenAlphabetNumericCode(long long sn, int fillCount) {
    static const char kDigits[] = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
    std::string code;
    // A negative remainder would index in front of the table.
    if (sn < 0) sn = 0;
    // The body runs at least once so that 0 gives "A" instead of an empty code.
    do {
        code.insert(code.begin(), kDigits[sn % 34]);
        sn /= 34;
    } while (sn > 0);
    while (static_cast<int>(code.size()) < fillCount) code.insert(code.begin(), '0');
    return code;
}
