// AES-256-GCM and PBKDF2 against the Wycheproof vectors, and the sealing layout the vault uses.
#include "base/crypto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/test_vectors.h"

namespace korvane {
namespace {

Json loadVectors(const char* name) {
  return testing::loadVectors("wycheproof", name);
}

std::string hex(const Json& value) {
  std::string text = value.get<std::string>(), out;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<char>(nibble(text[i]) * 16 + nibble(text[i + 1])));
  }
  return out;
}

TEST(Crypto, SelfTestPasses) {
  EXPECT_TRUE(cryptoSelfTest().ok());
}

// The groups that match the vault's cipher: 256-bit key, 96-bit IV, 128-bit tag. Valid cases
// must encrypt to the expected bytes and decrypt back; invalid ones must be refused.
TEST(Crypto, AesGcmWycheproof) {
  Json vectors = loadVectors("aes_gcm_test.json");
  int valid = 0, invalid = 0;
  for (const Json& group : vectors["testGroups"]) {
    if (group["keySize"] != 256 || group["ivSize"] != 96 || group["tagSize"] != 128) continue;
    for (const Json& t : group["tests"]) {
      std::string key = hex(t["key"]), iv = hex(t["iv"]), aad = hex(t["aad"]);
      std::string sealed = hex(t["ct"]) + hex(t["tag"]);
      auto opened = aesGcmDecrypt(key, iv, aad, sealed);
      if (t["result"] == "valid") {
        ++valid;
        auto ct = aesGcmEncrypt(key, iv, aad, hex(t["msg"]));
        ASSERT_TRUE(ct.ok()) << t["tcId"];
        EXPECT_EQ(*ct, sealed) << "tcId " << t["tcId"];
        ASSERT_TRUE(opened.ok()) << "tcId " << t["tcId"];
        EXPECT_EQ(*opened, hex(t["msg"])) << "tcId " << t["tcId"];
      } else {
        ++invalid;
        EXPECT_FALSE(opened.ok()) << "tcId " << t["tcId"] << " was accepted";
      }
    }
  }
  EXPECT_GT(valid, 30);
  EXPECT_GT(invalid, 20);
}

TEST(Crypto, Pbkdf2Wycheproof) {
  Json vectors = loadVectors("pbkdf2_hmacsha256_test.json");
  int checked = 0;
  for (const Json& group : vectors["testGroups"]) {
    for (const Json& t : group["tests"]) {
      auto dk =
          pbkdf2HmacSha256(hex(t["password"]), hex(t["salt"]),
                           t["iterationCount"].get<std::uint32_t>(), t["dkLen"].get<std::size_t>());
      ASSERT_TRUE(dk.ok()) << "tcId " << t["tcId"];
      EXPECT_EQ(*dk, hex(t["dk"])) << "tcId " << t["tcId"];
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60);
}

TEST(Crypto, SealedLayoutIsIvCiphertextTagAndEverySealDiffers) {
  auto key = SecretKey::generate();
  ASSERT_TRUE(key.ok());
  for (std::string plain : {std::string(), std::string("x"), std::string(5000, '\0')}) {
    auto a = sealBytes(*key, plain);
    auto b = sealBytes(*key, plain);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->size(), plain.size() + 28);
    EXPECT_NE(a->substr(0, 12), b->substr(0, 12));
    EXPECT_NE(*a, *b);
    auto opened = openBytes(*key, *a);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(*opened, plain);
  }
}

TEST(Crypto, OpenRefusesEveryDamageAndTheWrongKey) {
  auto key = SecretKey::generate();
  auto other = SecretKey::generate();
  ASSERT_TRUE(key.ok() && other.ok());
  auto sealed = sealBytes(*key, "passport scan");
  ASSERT_TRUE(sealed.ok());
  for (std::size_t i = 0; i < sealed->size(); ++i) {
    std::string damaged = *sealed;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_FALSE(openBytes(*key, damaged).ok()) << "flipped byte " << i;
  }
  for (std::size_t n : {std::size_t{0}, std::size_t{27}, sealed->size() - 1}) {
    EXPECT_FALSE(openBytes(*key, sealed->substr(0, n)).ok()) << "length " << n;
  }
  EXPECT_FALSE(openBytes(*key, *sealed + "x").ok());
  auto wrong = openBytes(*other, *sealed);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().code, "wrong_key");
}

TEST(Crypto, KeysWrapAndUnwrapOnlyUnderTheirWrappingKey) {
  auto wrapping = deriveWrapKey("mật khẩu", std::string(16, 's'), 1000);
  auto other = deriveWrapKey("mật khâu", std::string(16, 's'), 1000);
  auto dek = SecretKey::generate();
  ASSERT_TRUE(wrapping.ok() && other.ok() && dek.ok());
  auto wrapped = wrapKey(*wrapping, *dek);
  ASSERT_TRUE(wrapped.ok());
  EXPECT_EQ(wrapped->iv.size(), 12u);
  EXPECT_EQ(wrapped->ct.size(), 48u);
  auto back = unwrapKey(*wrapping, wrapped->iv, wrapped->ct);
  ASSERT_TRUE(back.ok());
  // The unwrapped key is the same key: it opens what the original sealed.
  auto sealed = sealBytes(*dek, "data");
  ASSERT_TRUE(sealed.ok());
  EXPECT_EQ(*openBytes(*back, *sealed), "data");
  auto refused = unwrapKey(*other, wrapped->iv, wrapped->ct);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, "wrong_key");
}

// Composed "ệ" (U+1EC7) and its decomposition e + U+0323 + U+0302 are one passphrase; the
// compatibility form "ﬁ" counts as "fi".
TEST(Crypto, PassphrasesAreNfkcNormalisedBeforeDerivation) {
  EXPECT_EQ(*passphraseBytes("Vi\xE1\xBB\x87t"), *passphraseBytes("Vie\xCC\xA3\xCC\x82t"));
  EXPECT_EQ(*passphraseBytes("\xEF\xAC\x81le"), "file");
  std::string salt(16, '\x01');
  auto a = deriveWrapKey("Vi\xE1\xBB\x87t", salt, 10);
  auto b = deriveWrapKey("Vie\xCC\xA3\xCC\x82t", salt, 10);
  auto dek = SecretKey::generate();
  ASSERT_TRUE(a.ok() && b.ok() && dek.ok());
  auto wrapped = wrapKey(*a, *dek);
  ASSERT_TRUE(wrapped.ok());
  EXPECT_TRUE(unwrapKey(*b, wrapped->iv, wrapped->ct).ok());
}

TEST(Crypto, RefusesOutOfRangeParameters) {
  EXPECT_FALSE(pbkdf2HmacSha256("p", "s", 0, 32).ok());
  EXPECT_FALSE(aesGcmEncrypt(std::string(16, 'k'), std::string(12, 'i'), {}, "m").ok());
  EXPECT_FALSE(aesGcmEncrypt(std::string(32, 'k'), std::string(8, 'i'), {}, "m").ok());
  std::string raw(31, 'k');
  EXPECT_FALSE(SecretKey::adopt(raw).ok());
  EXPECT_TRUE(raw.empty());
  EXPECT_FALSE(sealBytes(SecretKey(), "m").ok());
}

}  // namespace
}  // namespace korvane
