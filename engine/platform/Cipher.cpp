/*
 * Encrypts text into printable Base64 and back, and supplies the Base64 codec used for that.
 * Encrypting passes the bytes through RunAes and then Base64Encode; decrypting takes the same path
 * backwards, and an empty optional from either stage ends it. RunAes serves both directions with a
 * new OpenSSL context per call, so calls share nothing but constant tables. The fake cipher keeps
 * the key length rule and the Base64 form, but puts a hash of the key before the plain text
 * instead of encrypting it.
 */
#include "engine/platform/Cipher.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time, so encoder and decoder cannot drift apart. Characters outside
// the alphabet stay at -1, '=' among them, which is why the decoder handles padding before it
// looks here.
constexpr std::array<signed char, 256> MakeDecodeTable() {
    std::array<signed char, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto kDecode = MakeDecodeTable();

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::string> RunAes(std::string_view input, std::string_view key, bool encrypt) {
    if (key.size() != 32) return std::nullopt;
    // EVP counts lengths in int; the margin of 32 keeps the padded size within that range too.
    if (input.size() > static_cast<size_t>(INT32_MAX) - 32) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    // The output does not carry the IV, so both directions must start from this same one.
    const unsigned char iv[16] = {};
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, iv, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // PKCS#7 adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 become
    // 32.
    std::string out(input.size() + 16, '\0');
    int written = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // The final step checks the PKCS#7 padding when decrypting: a wrong key or damaged data
    // almost always fails here.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) return std::nullopt;
    // Cuts the unused end of the buffer: for 5 bytes encrypted, 21 were reserved and 16 are kept.
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

uint32_t KeyTag(std::string_view key) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    return h;
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Four characters for each group of three bytes, begun or full: 4 bytes give (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Going through uint8_t stops a negative char from spreading its sign over the higher
        // bits.
        uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                     uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes may remain. "M" is 0x4D, whose bits split into 19 and 16, giving "TQ==".
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int d;
            if (c == '=') {
                // Padding only in the last two places of the last group, and nothing after it.
                if (!last || j < 2) return std::nullopt;
                ++pad;
                d = 0;
            } else {
                if (pad) return std::nullopt;
                d = kDecode[static_cast<unsigned char>(c)];
                if (d < 0) return std::nullopt;
            }
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        // Each '=' takes one byte off the three: "TQ==" gives v = 0x4D0000 and yields only "M".
        out += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

std::optional<std::string> AesCbcCipher::EncryptBytes(std::string_view plain, std::string_view key) {
    return RunAes(plain, key, true);
}

std::optional<std::string> AesCbcCipher::DecryptBytes(std::string_view cipher, std::string_view key) {
    // Padding gives even empty text a whole block, so real ciphertext is never empty or a broken
    // block.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return RunAes(cipher, key, false);
}

std::optional<std::string> AesCbcCipher::Encrypt(std::string_view plain, std::string_view key) const {
    auto bytes = EncryptBytes(plain, key);
    if (!bytes) return std::nullopt;
    return Base64Encode(*bytes);
}

std::optional<std::string> AesCbcCipher::Decrypt(std::string_view base64, std::string_view key) const {
    auto bytes = Base64Decode(base64);
    if (!bytes) return std::nullopt;
    return DecryptBytes(*bytes, key);
}

std::optional<std::string> FakeCipher::Encrypt(std::string_view plain, std::string_view key) const {
    if (key.size() != 32) return std::nullopt;
    uint32_t tag = KeyTag(key);
    std::string bytes(reinterpret_cast<const char*>(&tag), sizeof tag);
    bytes += plain;
    return Base64Encode(bytes);
}

std::optional<std::string> FakeCipher::Decrypt(std::string_view base64, std::string_view key) const {
    if (key.size() != 32) return std::nullopt;
    auto bytes = Base64Decode(base64);
    // Exactly four bytes are valid: the tag alone, from an empty plain text.
    if (!bytes || bytes->size() < 4) return std::nullopt;
    uint32_t tag = KeyTag(key);
    if (bytes->compare(0, 4, std::string(reinterpret_cast<const char*>(&tag), 4)) != 0) return std::nullopt;
    return bytes->substr(4);
}

}  // namespace engine
