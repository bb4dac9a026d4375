#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string Base64Encode(std::string_view bytes);
// None when TEXT is not valid Base64 (wrong length, a character outside the alphabet, or
// padding anywhere but the end).
std::optional<std::string> Base64Decode(std::string_view text);

// Text encryption with a 32-byte key, giving printable text.
class ICipher {
public:
    virtual ~ICipher() = default;
    // Base64 of the ciphertext of PLAIN; none when KEY is not 32 bytes or the library fails.
    virtual std::optional<std::string> Encrypt(std::string_view plain, std::string_view key) const = 0;
    // The plain text again; none when the text is not Base64, the key is wrong or the data damaged.
    virtual std::optional<std::string> Decrypt(std::string_view base64, std::string_view key) const = 0;
};

// AES-256 in CBC mode with PKCS#7 padding, a zero IV, and Base64 text (OpenSSL EVP).
class AesCbcCipher final : public ICipher {
public:
    std::optional<std::string> Encrypt(std::string_view plain, std::string_view key) const override;
    std::optional<std::string> Decrypt(std::string_view base64, std::string_view key) const override;

    // The raw cipher on bytes, for callers that do their own encoding.
    static std::optional<std::string> EncryptBytes(std::string_view plain, std::string_view key);
    static std::optional<std::string> DecryptBytes(std::string_view cipher, std::string_view key);
};

// The test double: Base64 of a key tag and the plain text, no cryptography. Decrypting with
// another key fails like the real cipher does.
class FakeCipher final : public ICipher {
public:
    std::optional<std::string> Encrypt(std::string_view plain, std::string_view key) const override;
    std::optional<std::string> Decrypt(std::string_view base64, std::string_view key) const override;
};

}  // namespace engine
