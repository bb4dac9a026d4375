#pragma once
#include <optional>
#include <string>

// The profile cipher: AES-256-CBC, PKCS#7 padding, zero IV, key = the 32 bytes of a 32-character
// ASCII text, result in standard Base64.
class AES256Cipher {
public:
    // Empty text when the key is not 32 bytes.
    static std::string AES_encrypt(const std::string& Input, const std::string& key);
    // None when the text is not Base64, the key is wrong or the data is damaged.
    static std::optional<std::string> AES_decrypt(const std::string& Input, const std::string& key);
};
