/*
 * Changes and reads the loaded profile for a script. Apply reports failure through its returned
 * text, Read through an empty optional and `error`; both ask for the profile on each call and fail
 * when there is none. After a change of gold or keys, Apply also refreshes the widget that shows
 * it, if that part of the UI exists.
 */
#include "ProfileScript.h"

#include <cstdlib>

#include "ScriptParser.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIMainChestBox.h"
#include "game/ui/UIManager.h"

namespace ProfileScript {

// The words must have been checked before: the numbers are dereferenced without a test, and a
// first word other than gold or keys is handled as cards.
std::string Apply(const std::vector<std::string>& args) {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return "no profile is loaded";
    if (args[0] == "gold") {
        int gold = *ScriptParser::Integer(args[1]);
        int now = profile->GetGold();
        // The profile is changed by a difference, so the target is turned into one: from 800,
        // "gold 500" uses 300 and "gold 1000" adds 200.
        if (gold > now)
            profile->AddGold(gold - now);
        else
            profile->UseGold(now - gold);
        // The header's counter shows the new gold, as it does after any purchase.
        if (UIManager* ui = UIManager::instance())
            if (UIGlobal* header = ui->GetGlobalUI())
                if (UIGoldGem* counter = header->GetGoldGem()) counter->SetGold(profile->GetGold());
        return "";
    }
    if (args[0] == "keys") {
        int keys = *ScriptParser::Integer(args[1]);
        int now = profile->GetKey();
        if (keys > now)
            profile->AddKey(keys - now);
        else
            profile->UseKey(now - keys);
        // The lobby's chest box shows whether the chest can now be opened.
        if (UIManager* ui = UIManager::instance())
            if (UIMain* lobby = ui->GetMainUI())
                if (lobby->chestBox) lobby->chestBox->SetInfo();
        return "";
    }
    int no = *ScriptParser::Integer(args[1]);
    // Ownership is checked before any card is added, so a refusal leaves the profile as it was.
    if (!profile->GetCharacterInfo(no)) return "the player does not own fighter " + args[1];
    profile->AddCharacterCardAmount(no, *ScriptParser::Integer(args[2]));
    return "";
}

std::optional<std::string> Read(const std::string& field, std::string& error) {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) {
        error = "no profile is loaded";
        return std::nullopt;
    }
    if (field == "gold") return std::to_string(profile->GetGold());
    if (field == "keys") return std::to_string(profile->GetKey());
    if (field == "grade") return std::to_string(profile->GetGrade());
    if (field == "current") return std::to_string(profile->GetCurrentCharacterNo());
    if (field == "fighters") {
        std::string out;
        // With no fighters the result is an empty text, which is a value and not an error.
        for (int no : profile->GetUserCharacterNoList()) out += (out.empty() ? "" : " ") + std::to_string(no);
        return out;
    }
    if (field.rfind("fighter.", 0) == 0) {
        // The number starts at index 8, after "fighter.". In "fighter.12.lv" the second dot is at
        // 10, so the number is the two characters "12" and the rest is "lv". Without a second dot
        // or a whole number, the field is reported as unknown below.
        size_t dot = field.find('.', 8);
        auto no = dot == std::string::npos ? std::nullopt : ScriptParser::Integer(field.substr(8, dot - 8));
        if (no) {
            std::string what = field.substr(dot + 1);
            const UserCharacterInfo* mine = profile->GetCharacterInfo(*no);
            if (what == "owned") return mine ? "true" : "false";
            // A fighter the player does not own reads as level 0 with 0 cards, so a script can
            // expect that without an error.
            if (what == "lv") return std::to_string(mine ? mine->lv : 0);
            if (what == "cards") return std::to_string(mine ? mine->amount : 0);
            if (what == "ads") return std::to_string(profile->GetCharacterShowAdsCount(*no));
        }
    }
    error = "unknown profile field '" + field + "'";
    return std::nullopt;
}

}  // namespace ProfileScript
