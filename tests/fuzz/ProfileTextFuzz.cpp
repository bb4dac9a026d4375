// Stored profile text of any kind: the JSON readers, Base64, the cipher and the backup key names
// must never crash; whatever reads as a record writes and reads back as the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Cipher.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileBackups.h"
#include "game/profile/ProfileJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string key = "FuzzProfileKey_0123456789abcdefg";

    if (auto record = ProfileJson::ReadUserData(text)) {
        std::string written = ProfileJson::Write(*record);
        auto again = ProfileJson::ReadUserData(written);
        // Replacement of bytes that are not UTF-8 may change strings once; after that it is stable.
        if (!again || ProfileJson::Write(*again) != written) std::abort();
        if (AES256Cipher::AES_decrypt(AES256Cipher::AES_encrypt(written, key), key) != written) std::abort();
    }
    if (auto etc = ProfileJson::ReadUserEtcInfo(text)) {
        auto again = ProfileJson::ReadUserEtcInfo(ProfileJson::Write(*etc));
        if (!again || !(*again == *etc)) std::abort();
    }
    if (auto plain = AES256Cipher::AES_decrypt(text, key)) ProfileJson::ReadUserData(*plain);
    // Key names read back from the store: only "GameData.damaged" is backup 1, and no number is negative.
    int backup = ProfileBackups::Number("GameData", text);
    if (backup < 0 || (backup == 1) != (text == "GameData.damaged")) std::abort();
    if (auto decoded = engine::Base64Decode(text)) {
        if (engine::Base64Decode(engine::Base64Encode(*decoded)) != *decoded) std::abort();
    }
    return 0;
}
