/*
 * Both Write overloads fill a JSON object and pass it to Dump. Both readers go through
 * ParseObject, start from a default-constructed record and let Get and GetList overwrite the
 * fields whose members fit. Each member name is spelled once in a writer and once in a reader; the
 * two must match exactly, because a name that is not found is skipped without an error.
 */
#include "game/profile/ProfileJson.h"

#include <limits>

#include "engine/core/Json.h"

namespace ProfileJson {
namespace {
using engine::Json;

// The indent of -1 gives compact text on one line, and the false leaves non-ASCII characters as
// UTF-8 instead of escaping them. With the library's default error handler, dump would throw on
// invalid UTF-8.
std::string Dump(const Json& j) {
    // A nickname is outside input: bytes that are not UTF-8 are replaced rather than refused.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Leaves FIELD untouched unless the member is an integer that fits an int. 5 is taken; 5.0 and "5"
// are not, and neither is 3000000000, which is above 2147483647.
void Get(const Json& j, const char* name, int& field) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer()) return;
    // The parser stores non-negative integers as unsigned, so they need their own check. Read as
    // signed, 18446744073709551615 would turn into -1 and pass the range test below.
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) field = static_cast<int>(v);
        return;
    }
    auto v = it->get<int64_t>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        field = static_cast<int>(v);
}

void Get(const Json& j, const char* name, std::string& field) {
    auto it = j.find(name);
    if (it != j.end() && it->is_string()) field = it->get<std::string>();
}

// An array that is present replaces the whole list, even when it is empty; a missing member or
// another type leaves the list as the new record had it. READONE fills one item from one element.
template <class T, class ReadOne>
void GetList(const Json& j, const char* name, std::vector<T>& field, ReadOne readOne) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_array()) return;
    field.clear();
    for (const Json& element : *it) {
        T item;
        // An element that is not an object still adds an item, left as constructed, so the
        // elements after it keep their index. For goldList, [{"value":5}, 7, {"value":9}] gives
        // three cells, with 9 still in the third.
        if (element.is_object()) readOne(element, item);
        field.push_back(item);
    }
}

Json CellJson(const UserDataInt& c) {
    return Json{{"value", c.value}, {"randValue", c.randValue}};
}

template <class T, class F>
Json ListJson(const std::vector<T>& list, F toJson) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which
    // GetList would ignore.
    Json out = Json::array();
    for (const T& item : list) out.push_back(toJson(item));
    return out;
}

std::optional<Json> ParseObject(const std::string& text) {
    // The false turns exceptions off: broken text gives a discarded value instead. Text such as []
    // or 5 parses well but is refused, because the readers look members up by name.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

void ReadCell(const Json& e, UserDataInt& c) {
    Get(e, "value", c.value);
    Get(e, "randValue", c.randValue);
}
}  // namespace

std::string Write(const UserData& d) {
    Json j = Json::object();
    j["UserKey"] = d.UserKey;
    j["nickName"] = d.nickName;
    j["grade"] = d.grade;
    j["exp"] = d.exp;
    j["goldList"] = ListJson(d.goldList, CellJson);
    j["keyList"] = ListJson(d.keyList, CellJson);
    j["currentSelectCharacterNo"] = d.currentSelectCharacterNo;
    j["characterList"] = ListJson(d.characterList, [](const UserCharacterInfo& c) {
        return Json{{"characterNo", c.characterNo}, {"lv", c.lv}, {"amount", c.amount}};
    });
    j["shopCardList"] = ListJson(d.shopCardList, [](const UserShopCardInfo& c) {
        return Json{{"cardNo", c.cardNo}, {"state", c.state}};
    });
    j["shopChestRefreshTime"] = d.shopChestRefreshTime;
    j["shopCardRefreshTime"] = d.shopCardRefreshTime;
    j["openFreeChestState"] = d.openFreeChestState;
    j["characterShowAdsList"] = ListJson(d.characterShowAdsList, [](const UserCharacterShowAdsInfo& c) {
        return Json{{"characterNo", c.characterNo}, {"count", c.count}};
    });
    j["currentStageNo"] = d.currentStageNo;
    j["currentStageStep"] = d.currentStageStep;
    j["chestOpenStep"] = d.chestOpenStep;
    j["chestOpenRemainTime"] = d.chestOpenRemainTime;
    j["useGoldCoupon"] = d.useGoldCoupon;
    // Only once something was bought, so every other profile keeps the text it always had.
    if (!d.purchaseIdList.empty()) j["purchaseIdList"] = d.purchaseIdList;
    return Dump(j);
}

// Unlike the purchase list of the other record, no member here depends on a condition.
std::string Write(const UserEtcInfo& e) {
    Json j = Json::object();
    j["soundState"] = e.soundState;
    j["notificationState"] = e.notificationState;
    j["languageType"] = e.languageType;
    j["reviewState"] = e.reviewState;
    j["battleCount"] = e.battleCount;
    j["changeNickNameCount"] = e.changeNickNameCount;
    j["enemyIndex"] = e.enemyIndex;
    j["lastLoginDay"] = e.lastLoginDay;
    j["loginDay"] = e.loginDay;
    j["touchControl"] = e.touchControl;
    return Dump(j);
}

// The order of the calls does not matter, since each looks its member up by name. An empty object
// {} succeeds and gives a new record, so a caller cannot tell from the result which members were
// present.
std::optional<UserData> ReadUserData(const std::string& text) {
    auto parsed = ParseObject(text);
    if (!parsed) return std::nullopt;
    const Json& j = *parsed;
    UserData d;
    Get(j, "UserKey", d.UserKey);
    Get(j, "nickName", d.nickName);
    Get(j, "grade", d.grade);
    Get(j, "exp", d.exp);
    GetList(j, "goldList", d.goldList, ReadCell);
    GetList(j, "keyList", d.keyList, ReadCell);
    Get(j, "currentSelectCharacterNo", d.currentSelectCharacterNo);
    // An entry that lacks one of these members keeps the item's initial value for it, and the rest
    // of the entry is still read.
    GetList(j, "characterList", d.characterList, [](const Json& e, UserCharacterInfo& c) {
        Get(e, "characterNo", c.characterNo);
        Get(e, "lv", c.lv);
        Get(e, "amount", c.amount);
    });
    GetList(j, "shopCardList", d.shopCardList, [](const Json& e, UserShopCardInfo& c) {
        Get(e, "cardNo", c.cardNo);
        Get(e, "state", c.state);
    });
    Get(j, "shopChestRefreshTime", d.shopChestRefreshTime);
    Get(j, "shopCardRefreshTime", d.shopCardRefreshTime);
    Get(j, "openFreeChestState", d.openFreeChestState);
    GetList(j, "characterShowAdsList", d.characterShowAdsList,
            [](const Json& e, UserCharacterShowAdsInfo& c) {
                Get(e, "characterNo", c.characterNo);
                Get(e, "count", c.count);
            });
    Get(j, "currentStageNo", d.currentStageNo);
    Get(j, "currentStageStep", d.currentStageStep);
    Get(j, "chestOpenStep", d.chestOpenStep);
    Get(j, "chestOpenRemainTime", d.chestOpenRemainTime);
    Get(j, "useGoldCoupon", d.useGoldCoupon);
    // Ids are plain strings, so GetList, which expects objects, does not fit. An id of another
    // type is skipped and leaves no gap: ["a", 5, "b"] gives "a" and "b". A missing member is
    // normal here, as Write omits an empty list.
    if (auto it = j.find("purchaseIdList"); it != j.end() && it->is_array())
        for (const Json& id : *it)
            if (id.is_string()) d.purchaseIdList.push_back(id.get<std::string>());
    return d;
}

// Fails only where ParseObject does; a single unusable member costs just that setting, not the
// whole record.
std::optional<UserEtcInfo> ReadUserEtcInfo(const std::string& text) {
    auto parsed = ParseObject(text);
    if (!parsed) return std::nullopt;
    const Json& j = *parsed;
    UserEtcInfo e;
    Get(j, "soundState", e.soundState);
    Get(j, "notificationState", e.notificationState);
    Get(j, "languageType", e.languageType);
    Get(j, "reviewState", e.reviewState);
    Get(j, "battleCount", e.battleCount);
    Get(j, "changeNickNameCount", e.changeNickNameCount);
    Get(j, "enemyIndex", e.enemyIndex);
    Get(j, "lastLoginDay", e.lastLoginDay);
    Get(j, "loginDay", e.loginDay);
    Get(j, "touchControl", e.touchControl);
    return e;
}

}  // namespace ProfileJson
