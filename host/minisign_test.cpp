#include "host/minisign.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/ed25519.h"
#include "host/app_updater.h"

namespace korvane::host {
namespace {

struct TestKey {
  std::string seed, key_id;
  MinisignPublicKey key;
};

TestKey makeKey(std::string key_id) {
  auto pair = ed25519Generate();
  EXPECT_TRUE(pair.ok());
  auto text = minisignPublicKeyText(pair->private_key, key_id);
  EXPECT_TRUE(text.ok());
  auto key = parseMinisignPublicKey(encodeBase64(*text));
  EXPECT_TRUE(key.ok()) << key.error().message;
  return {pair->private_key, key_id, *key};
}

TEST(MinisignTest, VerifiesBothVariantsAndRefusesEveryAlteration) {
  TestKey key = makeKey("\x01\x02\x03\x04\x05\x06\x07\x08");
  const std::string data =
      "the new executable \x7f"
      "ELF...";
  for (bool prehashed : {false, true}) {
    auto signature = minisignSign(key.seed, key.key_id, data, prehashed, "timestamp:1 file:k");
    ASSERT_TRUE(signature.ok());
    EXPECT_TRUE(verifyMinisign(key.key, *signature, data).ok());
    EXPECT_TRUE(
        verifyMinisign(key.key, encodeBase64(*signature), data).ok());  // as manifests carry it

    EXPECT_FALSE(verifyMinisign(key.key, *signature, data + "x").ok());
    std::string comment_changed = *signature;
    comment_changed.replace(comment_changed.find("file:k"), 6, "file:j");
    EXPECT_FALSE(verifyMinisign(key.key, comment_changed, data).ok());
    EXPECT_FALSE(verifyMinisign(key.key, signature->substr(0, 60), data).ok());
  }
  // Same key id, other key: the id check passes, the signature does not.
  TestKey impostor = makeKey(key.key_id);
  auto forged = minisignSign(impostor.seed, impostor.key_id, data, false, "c");
  Status refused = verifyMinisign(key.key, *forged, data);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, "bad_signature");
  // Another key id is named in the refusal.
  TestKey other = makeKey("\x11\x12\x13\x14\x15\x16\x17\x18");
  Status wrong_id =
      verifyMinisign(key.key, *minisignSign(other.seed, other.key_id, data, false, "c"), data);
  ASSERT_FALSE(wrong_id.ok());
  EXPECT_NE(wrong_id.error().message.find(minisignKeyIdText(other.key_id)), std::string::npos);
}

TEST(MinisignTest, TheEmbeddedUpdateKeyIsAWellFormedPublicKeyFile) {
  const std::string embedded = standardUpdaterConfig().public_key;
  EXPECT_EQ(embedded.size(), 152u);
  auto key = parseMinisignPublicKey(embedded);
  ASSERT_TRUE(key.ok()) << key.error().message;
  EXPECT_EQ(key->key.size(), 32u);
  // The comment's key id must match the key's: a pasted mismatch is refused.
  auto text = decodeBase64(embedded).value();
  text[text.find('\n') - 1] = text[text.find('\n') - 1] == '0' ? '1' : '0';
  EXPECT_FALSE(parseMinisignPublicKey(text).ok());
  EXPECT_FALSE(parseMinisignPublicKey("bm90IGEga2V5").ok());
}

}  // namespace
}  // namespace korvane::host
