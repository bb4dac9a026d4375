/*
 * ReadKey validates one setting and fills in either the key or a full error text. FromSettings
 * stops at the first failure, so the error is about one setting even when both are bad, and a
 * caller gets both keys or none.
 */
#include "game/profile/ProfileKeys.h"

#include "engine/platform/Settings.h"

namespace {
bool ReadKey(const engine::ISettings& settings, const char* name, std::string& key, std::string& error) {
    auto value = settings.GetString(name);
    std::string where = std::string("setting ") + name + " (" + engine::FileSettings::EnvironmentName(name) +
                        " or " + engine::Settings::kFile + ")";
    if (!value) {
        error = where + " is not set; it must be 32 ASCII characters";
        return false;
    }
    // size() counts bytes, so length alone is not enough: 16 two-byte characters also make 32. The
    // flag also decides whether the message may speak of characters.
    bool ascii = true;
    for (unsigned char c : *value)
        if (c > 0x7F) ascii = false;
    if (value->size() != 32 || !ascii) {
        error = where + " must be exactly 32 ASCII characters, not " + std::to_string(value->size()) +
                (ascii ? " characters" : " bytes, some of them not ASCII");
        return false;
    }
    key = *value;
    return true;
}
}  // namespace

std::optional<ProfileKeys> ProfileKeys::FromSettings(const engine::ISettings& settings, std::string& error) {
    ProfileKeys keys;
    if (!ReadKey(settings, "profileKey", keys.profileKey, error)) return std::nullopt;
    if (!ReadKey(settings, "exportKey", keys.exportKey, error)) return std::nullopt;
    return keys;
}

std::optional<ProfileKeys> ProfileKeys::Current(std::string& error) {
    return FromSettings(engine::Settings::Current(), error);
}
