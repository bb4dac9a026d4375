// The rules that read and change the profile: currencies, grade, fighters, chest and card-shop
// state, unlocks, campaign progress, settings and counters.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/WallClock.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"

// ---- currencies ----

UserDataInt& UserDataManager::Cell(std::vector<UserDataInt>& list) {
    // A record without its cell (text from an earlier version) gets one like a new profile's.
    if (list.empty()) {
        // The two halves cancel out: a randValue of 400 with a value of -400 reads as 0, so adding
        // the missing cell does not change the balance.
        UserDataInt cell;
        cell.randValue = engine::Random::Range(100, 10000);
        cell.value = -cell.randValue;
        list.push_back(cell);
    }
    // The reference points into the vector, so use it before anything replaces or resizes the
    // list.
    return list[0];
}

// A missing cell reads as 0 and is not created here; Cell does that on the first change.
int UserDataManager::GetGold() const {
    return userData.goldList.empty() ? 0 : userData.goldList[0].value + userData.goldList[0].randValue;
}

int UserDataManager::GetKey() const {
    return userData.keyList.empty() ? 0 : userData.keyList[0].value + userData.keyList[0].randValue;
}

// Changes go into value while randValue stays put: from -400 and 400, adding 50 gives -350 and
// 400, a balance of 50.
int UserDataManager::AddGold(int amount) {
    Cell(userData.goldList).value += amount;
    Save();
    return GetGold();
}

bool UserDataManager::IsPurchaseCredited(const std::string& transactionId) const {
    const auto& ids = userData.purchaseIdList;
    return std::find(ids.begin(), ids.end(), transactionId) != ids.end();
}

// Can be repeated for the same receipt: the second call finds the id and returns the current gold
// without adding or saving.
int UserDataManager::CreditPurchase(const std::string& transactionId, int gold) {
    if (IsPurchaseCredited(transactionId)) return GetGold();
    // The id and the gold are both changed before the one save, so the stored profile cannot hold
    // one without the other.
    userData.purchaseIdList.push_back(transactionId);
    Cell(userData.goldList).value += gold;
    Save();
    return GetGold();
}

int UserDataManager::AddKey(int amount) {
    Cell(userData.keyList).value += amount;
    Save();
    return GetKey();
}

// Spending the exact balance is allowed: 50 gold pays a price of 50 and leaves 0. On false nothing
// is changed or saved.
bool UserDataManager::UseGold(int amount) {
    if (GetGold() < amount) return false;
    Cell(userData.goldList).value -= amount;
    Save();
    return true;
}

bool UserDataManager::UseKey(int amount) {
    // The check comes before Cell, so a refused payment does not even create a missing cell.
    if (GetKey() < amount) return false;
    Cell(userData.keyList).value -= amount;
    Save();
    return true;
}

// ---- grade ----

void UserDataManager::AddExp(int exp) {
    // The grade does not follow by itself; it stays as it was until UpgradeGrade is called.
    userData.exp += exp;
    Save();
}

// Works the grade out afresh from the total experience and relies on the table running upward in
// both grade and threshold. With thresholds 0, 100 and 300 for grades 1 to 3, 150 experience first
// meets a larger one at grade 3, so the grade is 2.
void UserDataManager::UpgradeGrade() {
    const auto& table = TableManager::GetOrCreate()->LvExpList;
    int count = static_cast<int>(table.size());
    // Starts at the top grade, which stands when no threshold exceeds the experience: 300 or more
    // in that table gives 3.
    int g = count;
    for (auto& [grade, exp] : table) {
        if (exp > userData.exp) {
            g = grade - 1;
            break;
        }
    }
    // Keeps the grade at 1 or above when the table is empty or its first threshold is not reached
    // yet.
    if (g <= 0)
        g = 1;
    else if (g > count)
        g = count;
    if (g != userData.grade) {
        userData.grade = g;
        Save();
    }
}

// ---- fighters ----

void UserDataManager::SetCurrentCharacterNo(int no) {
    userData.currentSelectCharacterNo = no;
    Save();
}

std::vector<int> UserDataManager::GetUserCharacterNoList() const {
    std::vector<int> out;
    for (auto& c : userData.characterList) out.push_back(c.characterNo);
    return out;
}

// The pointer leads into characterList, so adding a fighter or replacing the profile can leave it
// dangling; do not hold on to it. Null means not owned.
const UserCharacterInfo* UserDataManager::GetCharacterInfo(int characterIndex) const {
    for (auto& c : userData.characterList)
        if (c.characterNo == characterIndex) return &c;
    return nullptr;
}

// An owned fighter is left alone, which keeps its level and cards from being reset to 1 and 0.
void UserDataManager::AddNewCharacter(int characterIndex) {
    if (GetCharacterInfo(characterIndex)) return;
    userData.characterList.push_back({characterIndex, 1, 0});
    Save();
}

void UserDataManager::SetCharacterLv(int characterNo, int lv) {
    // The cast reuses the const lookup for writing; that is allowed because this method is not
    // const and userData is not a const object.
    auto* c = const_cast<UserCharacterInfo*>(GetCharacterInfo(characterNo));
    if (!c) return;
    c->lv = lv;
    Save();
}

void UserDataManager::AddCharacterCardAmount(int characterNo, int amount) {
    auto* c = const_cast<UserCharacterInfo*>(GetCharacterInfo(characterNo));
    // Cards for a fighter the player does not own are dropped, with no save.
    if (!c) return;
    c->amount += amount;
    Save();
}

// Rounds down: levels 3, 4 and 4 sum to 11, and 11 / 3 gives 3. With no fighters the answer is 1,
// which also avoids dividing by zero.
int UserDataManager::GetCharacterLvAvg() const {
    if (userData.characterList.empty()) return 1;
    long long sum = 0;
    for (auto& c : userData.characterList) sum += c.lv;
    return static_cast<int>(
        std::floor(static_cast<double>(sum) / static_cast<double>(userData.characterList.size())));
}

const UserCharacterShowAdsInfo* UserDataManager::GetCharacterShowAdsInfo(int characterNo) const {
    for (auto& a : userData.characterShowAdsList)
        if (a.characterNo == characterNo) return &a;
    return nullptr;
}

int UserDataManager::GetCharacterShowAdsCount(int characterNo) const {
    const auto* info = GetCharacterShowAdsInfo(characterNo);
    return info ? info->count : 0;
}

void UserDataManager::AddCharacterShowAdsAmount(int characterNo) {
    // The first ad for a fighter creates its entry with a count of 1; the fighter need not be
    // owned.
    if (auto* info = const_cast<UserCharacterShowAdsInfo*>(GetCharacterShowAdsInfo(characterNo)))
        ++info->count;
    else
        userData.characterShowAdsList.push_back({characterNo, 1});
    Save();
}

// ---- chest and card shop ----

void UserDataManager::UpdateOpenChest(int step) {
    userData.chestOpenStep = step;
    // The wait for the new step counts from one second before now, without the head start a new
    // profile gets.
    userData.chestOpenRemainTime = NowSeconds() - 1;
    Save();
}

// Replaces the offers with a fresh random draw from the category 2 card products whose fighter is
// owned. Earlier bought states go with the old list.
void UserDataManager::SetShopCardList() {
    userData.shopCardList.clear();
    std::vector<int> candidates;
    for (auto& [productNo, product] : TableManager::GetOrCreate()->ChestShopProductList) {
        if (product->Category == 2 && product->ItemType == RewardItemType::character &&
            GetCharacterInfo(product->Item))
            candidates.push_back(productNo);
    }
    int slots = GetCardSlotAmount ? GetCardSlotAmount() : 1;
    // Stops when either the slots or the candidates run out, so 3 slots and 2 candidates give 2
    // offers.
    for (int i = 0; i < slots && !candidates.empty(); ++i) {
        // Relies on Range leaving out its upper bound: with 3 candidates the index must be 0, 1 or
        // 2.
        int at = engine::Random::Range(0, static_cast<int>(candidates.size()));
        // cardNo holds the product number from the shop table, not the fighter's number; the state
        // queries below match against it.
        userData.shopCardList.push_back({candidates[static_cast<size_t>(at)], 0});
        // Removing the drawn product keeps it from being offered twice in one draw.
        candidates.erase(candidates.begin() + at);
    }
    userData.shopCardRefreshTime = NowSeconds();
    Save();
}

int UserDataManager::GetShopCardState(int cardNo) const {
    for (auto& card : userData.shopCardList)
        if (card.cardNo == cardNo) return card.state;
    // A card that is not in the current draw gives 0, the same answer as one on offer.
    return 0;
}

// Changes the first matching offer and saves; a number outside the current draw changes nothing.
void UserDataManager::SetShopCardState(int cardNo, int state) {
    for (auto& card : userData.shopCardList) {
        if (card.cardNo != cardNo) continue;
        card.state = state;
        Save();
        return;
    }
}

// ---- unlocks ----

std::vector<int> UserDataManager::IsDayLoginUnlockCharacter() const {
    // For these fighters Price is a number of login days: a price of 7 is met from loginDay 7 on.
    // The list names candidates and grants nothing.
    std::vector<int> out;
    for (auto& [no, c] : TableManager::GetOrCreate()->CharacterList)
        if (c->PriceType == ItemPriceType::dayLogin && !GetCharacterInfo(no) &&
            c->Price <= userEtcInfo.loginDay)
            out.push_back(no);
    return out;
}

std::vector<int> UserDataManager::GetLvUpUnlockCharacter() const {
    // Lists default fighters that the current grade has reached but the player does not own yet.
    // It reads the stored grade, so call UpgradeGrade first after experience was added.
    std::vector<int> out;
    for (auto& [no, c] : TableManager::GetOrCreate()->CharacterList)
        if (!GetCharacterInfo(no) && c->UnlockLv <= userData.grade && c->isDefault == 1) out.push_back(no);
    return out;
}

// Ignores the current grade: true as long as some default fighter with an unlock level of 2 or
// more is still not owned.
bool UserDataManager::IsLvUpUnlockCharacter() const {
    for (auto& [no, c] : TableManager::GetOrCreate()->CharacterList)
        if (!GetCharacterInfo(no) && c->UnlockLv >= 2 && c->isDefault == 1) return true;
    return false;
}

// ---- campaign ----

void UserDataManager::SetCurrentStageNo(int stageNo) {
    // Leaves currentStageStep as it is; the step is set separately through SetCurrentStageStep.
    userData.currentStageNo = stageNo;
    Save();
}

void UserDataManager::SetCurrentStageStep(int step) {
    userData.currentStageStep = step;
    Save();
}

// ---- settings and counters ----

void UserDataManager::SetSoundState(int state) {
    // The settings live in userEtcInfo, so this and the setters after it call SaveEtcInfo; Save
    // would write the other record.
    userEtcInfo.soundState = state;
    SaveEtcInfo();
}

void UserDataManager::SetNotificationState(int state) {
    userEtcInfo.notificationState = state;
    SaveEtcInfo();
}

void UserDataManager::SetLanguageState(LanguageType languageType) {
    // The record keeps the language as a plain number, which GetLanguageType casts back.
    userEtcInfo.languageType = static_cast<int>(languageType);
    SaveEtcInfo();
}

void UserDataManager::SetTouchControl(int state) {
    userEtcInfo.touchControl = state;
    SaveEtcInfo();
}

void UserDataManager::SetReviewState(int state) {
    userEtcInfo.reviewState = state;
    SaveEtcInfo();
}

void UserDataManager::UpdateBattleCount() {
    ++userEtcInfo.battleCount;
    SaveEtcInfo();
}

void UserDataManager::UpdateChangeNickName() {
    // From the first increase on, ChangeNickNameEnable answers false.
    ++userEtcInfo.changeNickNameCount;
    SaveEtcInfo();
}

void UserDataManager::UpdateGoldCoupon() {
    // This flag belongs to the profile, not to the settings, so it goes through Save and is stored
    // encrypted.
    userData.useGoldCoupon = 1;
    Save();
}

// ---- user keys ----

std::string UserDataManager::GenRandomUserKey() {
    // Worked out once, on the first call, and reused for later keys.
    static const double epoch = engine::WallClock::ToSeconds(engine::CivilTime{2019, 1, 1, 0, 0, 0});
    double now = engine::WallClock::UtcSeconds();
    // A clock set before 2019 counts as 0 seconds, which gives "00000A" for the first part.
    double elapsed = std::max(0.0, now - epoch);
    long long seconds = static_cast<long long>(elapsed);
    long long millisecond = static_cast<long long>((now - std::floor(now)) * 1000.0) % 1000;
    // The key has 10 characters, 6 + 2 + 2. Two signs cover 34 * 34 = 1156 values, which is why
    // the random part is drawn from 0 to 1155, and six cover about 1.54 billion seconds, some 49
    // years from 2019. Two more characters at the end give the 12-character form from which
    // UpdateCountryCode reads the country.
    return GenAlphabetNumericCode(seconds, 6) + GenAlphabetNumericCode(millisecond, 2) +
           GenAlphabetNumericCode(engine::Random::Range(0, 1156), 2);
}
