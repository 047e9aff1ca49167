// The ZIP-215 verifier against OpenSSL's honest signatures, the RFC 8032 vectors, the speccheck
// edge cases (their ZIP-215 column) and the Wycheproof cases on which strict RFC 8032 and ZIP-215
// agree.
#include "base/ed25519.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/test_vectors.h"

namespace korvane {
namespace {

Json loadVectors(const char* name) {
  return testing::loadVectors("ed25519", name);
}

std::string bytes(const std::string& hex) {
  auto decoded = fromHex(hex);
  EXPECT_TRUE(decoded.ok()) << hex;
  return decoded.ok() ? *decoded : std::string();
}

bool verifyHex(const Json& key, const Json& sig, const Json& msg) {
  return ed25519Verify(bytes(key.get<std::string>()), bytes(sig.get<std::string>()),
                       bytes(msg.get<std::string>()));
}

// The encodings strict RFC 8032 refuses and ZIP-215 takes: y (sign bit cleared) >= p = 2^255 - 19,
// and x = 0 written with the sign bit set (y = 1 or y = p - 1).
bool nonCanonicalPoint(const std::string& encoding) {
  if (encoding.size() != 32) return false;
  auto byte = [&](int i) { return static_cast<unsigned char>(encoding[i]); };
  bool middle_ones = true, middle_zeros = true;
  for (int i = 1; i <= 30; ++i) {
    middle_ones = middle_ones && byte(i) == 0xff;
    middle_zeros = middle_zeros && byte(i) == 0;
  }
  const bool top_ones = (byte(31) & 0x7f) == 0x7f, sign = byte(31) & 0x80;
  if (top_ones && middle_ones && byte(0) >= 0xed) return true;
  const bool y_is_one = middle_zeros && (byte(31) & 0x7f) == 0 && byte(0) == 1;
  const bool y_is_minus_one = top_ones && middle_ones && byte(0) == 0xec;
  return sign && (y_is_one || y_is_minus_one);
}

TEST(Ed25519, VerifiesOpenSslSignaturesAndRejectsAnyChange) {
  for (int round = 0; round < 16; ++round) {
    auto pair = ed25519Generate();
    ASSERT_TRUE(pair.ok());
    std::string message(static_cast<std::size_t>(round * 37), static_cast<char>('a' + round));
    auto signature = ed25519Sign(pair->private_key, message);
    ASSERT_TRUE(signature.ok());
    EXPECT_TRUE(ed25519Verify(pair->public_key, *signature, message)) << round;
    EXPECT_FALSE(ed25519Verify(pair->public_key, *signature, message + "x"));
    for (std::size_t at : {0u, 31u, 32u, 63u}) {
      std::string changed = *signature;
      changed[at] ^= 0x01;
      EXPECT_FALSE(ed25519Verify(pair->public_key, changed, message)) << round << " byte " << at;
    }
    std::string other_key = pair->public_key;
    other_key[5] ^= 0x40;
    EXPECT_FALSE(ed25519Verify(other_key, *signature, message));
    auto derived = ed25519PublicKey(pair->private_key);
    ASSERT_TRUE(derived.ok());
    EXPECT_EQ(*derived, pair->public_key);
  }
}

TEST(Ed25519, Rfc8032Vectors) {
  Json vectors = loadVectors("rfc8032_7.1_ed25519.json");
  ASSERT_GE(vectors["vectors"].size(), 4u);
  for (const Json& v : vectors["vectors"]) {
    EXPECT_TRUE(verifyHex(v["public_key"], v["signature"], v["message"])) << v["name"];
    // OpenSSL's signature with the same secret is the same bytes (Ed25519 is deterministic).
    auto signature = ed25519Sign(bytes(v["secret_key"]), bytes(v["message"]));
    ASSERT_TRUE(signature.ok());
    EXPECT_EQ(toHex(*signature), v["signature"].get<std::string>()) << v["name"];
  }
}

TEST(Ed25519, SpeccheckCasesFollowZip215) {
  Json vectors = loadVectors("cases_with_results.json");
  ASSERT_EQ(vectors["cases"].size(), 12u);
  for (const Json& c : vectors["cases"]) {
    const bool expected = c["results_md"]["Zebra"] == "V";
    EXPECT_EQ(verifyHex(c["pub_key"], c["signature"], c["message"]), expected)
        << "speccheck case " << c["index"];
  }
}

TEST(Ed25519, WycheproofCasesWhereStrictAndZip215Agree) {
  Json vectors = loadVectors("wycheproof_ed25519_test.json");
  int checked = 0, skipped = 0;
  for (const Json& group : vectors["testGroups"]) {
    const std::string key = bytes(group["publicKey"]["pk"].get<std::string>());
    for (const Json& test : group["tests"]) {
      const std::string sig = bytes(test["sig"].get<std::string>());
      const bool valid = test["result"] == "valid";
      if (!valid && sig.size() == 64 &&
          (nonCanonicalPoint(sig.substr(0, 32)) || nonCanonicalPoint(key))) {
        ++skipped;  // strict RFC 8032 refuses, ZIP-215 accepts the encoding
        continue;
      }
      EXPECT_EQ(ed25519Verify(key, sig, bytes(test["msg"].get<std::string>())), valid)
          << "tcId " << test["tcId"] << " " << test["comment"];
      ++checked;
    }
  }
  EXPECT_GT(checked, 140);
  EXPECT_LT(skipped, 10);
}

TEST(Ed25519, MalformedInputsVerifyAsFalse) {
  auto pair = ed25519Generate();
  ASSERT_TRUE(pair.ok());
  auto signature = ed25519Sign(pair->private_key, "m");
  ASSERT_TRUE(signature.ok());
  EXPECT_FALSE(ed25519Verify(pair->public_key.substr(0, 31), *signature, "m"));
  EXPECT_FALSE(ed25519Verify(pair->public_key, signature->substr(0, 63), "m"));
  EXPECT_FALSE(ed25519Verify(pair->public_key, *signature + std::string(1, '\0'), "m"));
  EXPECT_FALSE(ed25519Verify("", "", ""));
  // S = l (the group order) is refused even though [l]B is the identity.
  std::string with_order = *signature;
  const std::string order =
      bytes("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  with_order.replace(32, 32, order);
  EXPECT_FALSE(ed25519Verify(pair->public_key, with_order, "m"));
  // y = 2 is not the y of any curve point.
  std::string not_a_point(32, '\0');
  not_a_point[0] = 2;
  EXPECT_FALSE(ed25519Verify(not_a_point, *signature, "m"));
}

TEST(Ed25519, HexReadsPairsAndDropsATrailingOddDigit) {
  EXPECT_EQ(*fromHex("00ffA0"), std::string("\x00\xff\xa0", 3));
  EXPECT_EQ(fromHex("abc")->size(), 1u);
  EXPECT_FALSE(fromHex("zz").ok());
  EXPECT_EQ(toHex(std::string("\x00\x7f\xff", 3)), "007fff");
}

}  // namespace
}  // namespace korvane
