#include "trips/share_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/source_path.h"

namespace korvane::trips {
namespace {

// The fixtures were sealed by an independent implementation (Python's hashlib and
// cryptography) under this password and 1000 iterations.
constexpr const char* kFixturePassword = "mật khẩu đúng";

std::string fixture(const std::string& name) {
  std::ifstream in(testing::sourceFile(__FILE__).parent_path() / "testdata" / name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// deriveWrapKey, remembering each iteration count it was asked for.
struct CountingDeriver {
  std::vector<std::uint32_t> calls;
  KeyDeriver fn() {
    return [this](std::string_view password, std::string_view salt, std::uint32_t iterations) {
      calls.push_back(iterations);
      return deriveWrapKey(password, salt, iterations);
    };
  }
};

Json tinyPayload(std::string title = "Nhật Bản") {
  return Json{{"kind", kTripPayloadKind},
              {"data_version", "test"},
              {"trip", {{"title", title}, {"destinations", {"JPN"}}}},
              {"members", Json::array()}};
}

TEST(TripFileReader, BrokenFilesFailWithTheirCodeAndMessageInTheReadersOrder) {
  struct Case {
    const char* file;
    const char* code;
    bool derives;  // whether the failure may come after a key derivation
  };
  const Case cases[] = {
      {"broken_not_json.krtrip", kNotATripFile, false},
      {"broken_truncated.krtrip", kNotATripFile, false},
      {"broken_format_v2.krtrip", kNotATripFile, false},
      {"broken_cipher.krtrip", kNotATripFile, false},
      {"broken_kdf_alg.krtrip", kNotATripFile, false},
      {"broken_iterations_999.krtrip", kCorrupt, false},
      {"broken_iterations_5000001.krtrip", kCorrupt, false},
      {"broken_iterations_fraction.krtrip", kCorrupt, false},
      {"broken_iterations_text.krtrip", kCorrupt, false},
      {"broken_data_base64.krtrip", kCorrupt, false},
      {"broken_salt_base64.krtrip", kCorrupt, false},
      {"broken_data_changed.krtrip", kWrongPassword, true},
      {"broken_plaintext.krtrip", kCorrupt, true},
      {"broken_kind.krtrip", kInvalidPayload, true},
      {"broken_title_number.krtrip", kInvalidPayload, true},
      {"broken_destination_lower.krtrip", kInvalidPayload, true},
  };
  const std::map<std::string, std::string> messages = {
      {kNotATripFile, "Tệp không phải tệp chuyến đi Korvane."},
      {kCorrupt, "Tệp bị hỏng."},
      {kWrongPassword, "Sai mật khẩu hoặc tệp đã bị thay đổi."},
      {kInvalidPayload, "Nội dung tệp không hợp lệ."}};
  for (const Case& c : cases) {
    CountingDeriver deriver;
    auto opened = openTripFile(fixture(c.file), kFixturePassword, deriver.fn());
    ASSERT_FALSE(opened.ok()) << c.file;
    EXPECT_EQ(opened.error().code, c.code) << c.file;
    EXPECT_EQ(opened.error().message, messages.at(c.code)) << c.file;
    EXPECT_EQ(deriver.calls.size(), c.derives ? 1u : 0u) << c.file;
  }

  CountingDeriver deriver;
  auto wrong = openTripFile(fixture("good_1000.krtrip"), "mật khẩu sai", deriver.fn());
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().code, kWrongPassword);
  auto right = openTripFile(fixture("good_1000.krtrip"), kFixturePassword);
  ASSERT_TRUE(right.ok()) << right.error().message;
  EXPECT_EQ((*right)["trip"]["title"], "Nhật Bản");
}

// The range ends are accepted: the reader goes on to derive with exactly that count. A refusing
// deriver stands in, so the test does not spend five million iterations.
TEST(TripFileReader, IterationRangeEndsPassTheRangeCheck) {
  for (std::uint32_t iterations : {kMinTripFileIterations, kMaxTripFileIterations}) {
    Json file = *parseJson(fixture("good_1000.krtrip"));
    file["kdf"]["iterations"] = iterations;
    std::vector<std::uint32_t> asked;
    auto opened = openTripFile(dumpJson(file), kFixturePassword,
                               [&](std::string_view, std::string_view, std::uint32_t n) {
                                 asked.push_back(n);
                                 return SecretKey::generate();
                               });
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, kWrongPassword) << iterations;
    EXPECT_EQ(asked, std::vector<std::uint32_t>{iterations});
  }
}

TEST(TripFileWriter, SealsInTheContainerLayoutAndOpensWithTheNfdSpellingOfThePassword) {
  auto text = sealTripFile(tinyPayload(), "Mật khẩu Huế 2026", "2026-12-16T09:00:00.000Z", 1000);
  ASSERT_TRUE(text.ok()) << text.error().message;
  EXPECT_EQ(text->find('\n'), std::string::npos);
  Json file = *parseJson(*text);
  std::vector<std::string> keys;
  for (auto it = file.begin(); it != file.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "created_at", "kdf", "cipher", "data"}));
  EXPECT_EQ(file["kdf"]["alg"], "PBKDF2-SHA256");
  EXPECT_EQ(file["kdf"]["salt"].get<std::string>().size(), 24u);  // 16 bytes in Base64

  // "Mật khẩu Huế" typed decomposed: NFKC makes it the same key.
  const std::string nfd =
      "M\x61\xCC\xA3\xCC\x82t kh\x61\xCC\x82\xCC\x89u Hu\x65\xCC\x82\xCC\x81 2026";
  auto opened = openTripFile(*text, nfd);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(*opened, tinyPayload());
  auto second = sealTripFile(tinyPayload(), "Mật khẩu Huế 2026", "t", 1000);
  EXPECT_NE((*parseJson(*second))["data"], file["data"]);  // fresh salt and IV every time
}

TEST(TripFilePassword, RulesInOrderWithLengthInCodePoints) {
  struct Case {
    const char* password;
    const char* confirm;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"1234567", "1234567", "Mật khẩu cần ít nhất 8 ký tự."},
      {"ẩẩẩẩẩẩẩ", "ẩẩẩẩẩẩẩ", "Mật khẩu cần ít nhất 8 ký tự."},  // 21 bytes, 7 characters
      {"123456789", "123456789", "Mật khẩu chỉ gồm số cần ít nhất 10 chữ số."},
      {"1234567890", "1234567890", nullptr},
      {"abcdefgh", "abcdefgh", nullptr},
      {"mậtkhẩuđ", "mậtkhẩuđ", nullptr},
      {"１２３４５６７８９", "１２３４５６７８９", nullptr},  // full-width digits are not 0-9
      {"abcdefgh", "abcdefgi", "Hai mật khẩu không khớp."},
  };
  for (const Case& c : cases) {
    auto message = checkTripPassword(c.password, c.confirm);
    if (c.message) {
      EXPECT_EQ(message.value_or("<accepted>"), c.message) << c.password;
    } else {
      EXPECT_FALSE(message.has_value()) << c.password << ": " << *message;
    }
  }
}

TEST(TripFileName, TitleSlug) {
  const std::pair<const char*, const char*> cases[] = {
      {"Đà Lạt & Huế", "da-lat-hue"}, {"  Nhật Bản — mùa hoa 2026!! ", "nhat-ban-mua-hoa-2026"},
      {"&&& ★ ###", "chuyen-di"},     {"", "chuyen-di"},
      {"Seoul+Busan", "seoul-busan"},
  };
  for (const auto& [title, slug] : cases) EXPECT_EQ(titleSlug(title), slug) << title;
}

}  // namespace
}  // namespace korvane::trips
