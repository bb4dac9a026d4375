#pragma once
#include <string>
#include <vector>

// The saved profile. Field order is the order of the stored text; the initialisers are the
// values of a new record, which members missing from stored text also take.

// One currency cell: the amount is value + randValue, so neither stored number is the amount.
struct UserDataInt {
    int value = 0;
    int randValue = 0;
};

// One owned fighter.
struct UserCharacterInfo {
    int characterNo = 0;
    int lv = 1;
    int amount = 0;  // fighter cards held
};

// One card-shop offer: state 0 = on offer, 1 = bought.
struct UserShopCardInfo {
    int cardNo = 0;
    int state = 0;
};

// Rewarded ads watched toward one fighter.
struct UserCharacterShowAdsInfo {
    int characterNo = 0;
    int count = 0;
};

struct UserData {
    std::string UserKey;
    std::string nickName = "Player";
    int grade = 1;
    int exp = 0;
    std::vector<UserDataInt> goldList;             // only element 0 is used
    std::vector<UserDataInt> keyList;              // only element 0 is used
    int currentSelectCharacterNo = 0;              // 0 = none yet
    std::vector<UserCharacterInfo> characterList;  // in order of acquisition
    std::vector<UserShopCardInfo> shopCardList;
    int shopChestRefreshTime = 0;
    int shopCardRefreshTime = 0;  // clock seconds of the last card-shop draw
    int openFreeChestState = 0;
    std::vector<UserCharacterShowAdsInfo> characterShowAdsList;
    int currentStageNo = 0;       // every stage below it is completed
    int currentStageStep = 0;     // highest step of that stage cleared; 0 = none
    int chestOpenStep = 1;        // position in the chest sequence
    int chestOpenRemainTime = 0;  // clock seconds from which the current chest's wait counts
    int useGoldCoupon = 0;
    std::vector<std::string> purchaseIdList;  // store receipts whose gold has been credited

    bool operator==(const UserData&) const = default;
};

inline bool operator==(const UserDataInt& a, const UserDataInt& b) {
    return a.value == b.value && a.randValue == b.randValue;
}
inline bool operator==(const UserCharacterInfo& a, const UserCharacterInfo& b) {
    return a.characterNo == b.characterNo && a.lv == b.lv && a.amount == b.amount;
}
inline bool operator==(const UserShopCardInfo& a, const UserShopCardInfo& b) {
    return a.cardNo == b.cardNo && a.state == b.state;
}
inline bool operator==(const UserCharacterShowAdsInfo& a, const UserCharacterShowAdsInfo& b) {
    return a.characterNo == b.characterNo && a.count == b.count;
}
