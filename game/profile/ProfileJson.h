#pragma once
#include <optional>
#include <string>

#include "game/profile/UserData.h"
#include "game/profile/UserEtcInfo.h"

// The text form of the profile records: one JSON object without white space, every member
// written, in field order. Reading is forgiving of age: a member that is missing or of another
// type keeps the value of a new record; only text that is not a JSON object fails.
namespace ProfileJson {

std::string Write(const UserData& data);
std::string Write(const UserEtcInfo& info);
std::optional<UserData> ReadUserData(const std::string& text);
std::optional<UserEtcInfo> ReadUserEtcInfo(const std::string& text);

}  // namespace ProfileJson
