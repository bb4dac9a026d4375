#include <gtest/gtest.h>

#include "engine/platform/Cipher.h"

namespace {
std::string FromHex(const std::string& hex) {
    std::string out;
    // Two digits make one byte, "6bc0" giving 0x6b and 0xc0; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}
std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would shift to a negative index into the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
// The characters themselves are the key, 32 bytes for AES-256; it is not decoded from hex.
const std::string kKey = "0123456789abcdef0123456789abcdef";
}  // namespace

TEST(Base64Test, KnownAnswersFromTheStandard) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Player", "UGxheWVy"},
    };
    for (auto& [plain, encoded] : cases) {
        EXPECT_EQ(engine::Base64Encode(plain), encoded) << plain;
        EXPECT_EQ(engine::Base64Decode(encoded), std::optional<std::string>(plain)) << encoded;
    }
    std::string all;
    // Covers each byte value, including zero bytes and those above 127.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(engine::Base64Decode(engine::Base64Encode(all)), all);
}

TEST(Base64Test, RejectsMalformedText) {
    // Among these are missing padding, a lone character before the padding, a character outside
    // the alphabet, padding in the middle and a trailing newline.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm=v", "Zm9v\n"})
        EXPECT_FALSE(engine::Base64Decode(bad).has_value()) << bad;
}

TEST(AesCbcCipherTest, MatchesTheNistCbcVectorsChainedFromAZeroIv) {
    // SP 800-38A F.2.5 uses IV 000102...0f; folding that IV into the first plaintext block gives
    // the same ciphertext under the zero IV this cipher uses.
    std::string key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    // The first four bytes show the folding: 6bc1bee2 xor 00010203 is 6bc0bce1. Later blocks are
    // chained to ciphertext, so they stay as published.
    std::string plain = FromHex(
        "6bc0bce12a459991e134741a7f9e1925ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    auto cipher = engine::AesCbcCipher::EncryptBytes(plain, key);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 80u);  // a whole block of PKCS#7 padding follows full blocks
    // Only the first 64 bytes are compared; the last 16 are the encrypted padding, which the
    // published vector doesn't have.
    EXPECT_EQ(ToHex(cipher->substr(0, 64)),
              "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
              "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    EXPECT_EQ(engine::AesCbcCipher::DecryptBytes(*cipher, key), plain);
}

TEST(AesCbcCipherTest, TextFormMatchesTheOpensslTool) {
    // openssl enc -aes-256-cbc -K <hex of kKey> -iv 0 -base64 -A
    engine::AesCbcCipher aes;
    // The text is 21 bytes, padded to 32, which Base64 turns into 44 characters.
    EXPECT_EQ(aes.Encrypt("{\"nickName\":\"Player\"}", kKey), "Z9aeStZhaCY6zx7oS1vy5o1JKAD3J1VU2lUg308e2Rw=");
    EXPECT_EQ(aes.Encrypt("", kKey), "iqNiQf3o3wVNwyXGxpW4ng==");
    EXPECT_EQ(aes.Decrypt("Z9aeStZhaCY6zx7oS1vy5o1JKAD3J1VU2lUg308e2Rw=", kKey), "{\"nickName\":\"Player\"}");
    std::string korean = "\xED\x95\x9C\xEA\xB8\x80 nickname";
    EXPECT_EQ(aes.Decrypt(*aes.Encrypt(korean, kKey), kKey), korean);
}

TEST(AesCbcCipherTest, FailsCleanlyOnWrongKeysAndDamagedText) {
    engine::AesCbcCipher aes;
    std::string text = *aes.Encrypt("{\"grade\":1,\"exp\":0}", kKey);
    EXPECT_FALSE(aes.Encrypt("x", "short key"));
    EXPECT_FALSE(aes.Decrypt(text, "short key"));
    // CBC has no integrity check. A wrong key mostly ends in bad padding, but now and then the
    // garbage ends in valid padding, so the test demands only that the original text doesn't come
    // back.
    EXPECT_NE(aes.Decrypt(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"),
              std::optional<std::string>("{\"grade\":1,\"exp\":0}"));
    EXPECT_FALSE(aes.Decrypt("not base64!", kKey));
    EXPECT_FALSE(aes.Decrypt("", kKey));
    EXPECT_FALSE(aes.Decrypt("Zm9v", kKey));  // 3 bytes: not whole blocks
}

TEST(FakeCipherTest, RoundTripsAndRefusesOtherKeys) {
    engine::FakeCipher fake;
    auto text = fake.Encrypt("hello", kKey);
    ASSERT_TRUE(text);
    EXPECT_EQ(fake.Decrypt(*text, kKey), "hello");
    // Unlike the real cipher, the fake must refuse any wrong key outright.
    EXPECT_FALSE(fake.Decrypt(*text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
}
