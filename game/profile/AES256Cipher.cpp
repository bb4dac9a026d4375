/*
 * Both calls delegate to the engine's AES-CBC cipher; a failed encryption becomes empty text, a
 * failed decryption stays none.
 */
#include "game/profile/AES256Cipher.h"

#include "engine/platform/Cipher.h"

std::string AES256Cipher::AES_encrypt(const std::string& Input, const std::string& key) {
    return engine::AesCbcCipher().Encrypt(Input, key).value_or("");
}

std::optional<std::string> AES256Cipher::AES_decrypt(const std::string& Input, const std::string& key) {
    return engine::AesCbcCipher().Decrypt(Input, key);
}
