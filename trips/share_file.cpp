#include "trips/share_file.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/base64.h"
#include "base/utf8.h"
#include "trips/records.h"

namespace korvane::trips {
namespace {

constexpr const char* kKdfAlg = "PBKDF2-SHA256";
constexpr const char* kCipher = "AES-256-GCM";
constexpr std::size_t kMinPasswordChars = 8;
constexpr std::size_t kMinDigitsOnlyChars = 10;

Error notATripFile() {
  return makeError(kNotATripFile, kNotATripFileMessage);
}
Error corrupt() {
  return makeError(kCorrupt, kCorruptMessage);
}
Error invalidPayload() {
  return makeError(kInvalidPayload, kInvalidPayloadMessage);
}

Status requireCrypto() {
  if (!cryptoSelfTest()) return makeError("crypto_unavailable", kCryptoUnavailableMessage);
  return {};
}

bool hasText(const Json& object, const char* name, std::string_view value) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool onlyAsciiDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::u16string decomposed(std::string_view text) {
  std::string valid = isValidUtf8(text) ? std::string(text) : repairUtf8(text);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString out = nfd->normalize(u, status);
    if (U_SUCCESS(status)) u = out;
  }
  return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

struct Container {
  std::string salt;
  std::string sealed;
  std::uint32_t iterations = 0;
};

// Every check that needs no password, in the reader's order.
Result<Container> readContainer(std::string_view text) {
  auto parsed = parseJson(text);
  if (!parsed || !parsed->is_object()) return notATripFile();
  const Json& file = *parsed;
  auto kdf = file.find("kdf");
  if (!hasText(file, "format", kTripFileFormat) || !hasText(file, "cipher", kCipher) ||
      kdf == file.end() || !kdf->is_object() || !hasText(*kdf, "alg", kKdfAlg))
    return notATripFile();
  auto iterations = kdf->find("iterations");
  if (iterations == kdf->end() || !iterations->is_number_integer()) return corrupt();
  // Unsigned first: a huge count must not wrap into the range when read as signed.
  const bool in_range = iterations->is_number_unsigned()
                            ? iterations->get<std::uint64_t>() >= kMinTripFileIterations &&
                                  iterations->get<std::uint64_t>() <= kMaxTripFileIterations
                            : iterations->get<std::int64_t>() >= kMinTripFileIterations &&
                                  iterations->get<std::int64_t>() <= kMaxTripFileIterations;
  if (!in_range) return corrupt();
  const auto count = static_cast<std::uint32_t>(iterations->get<std::int64_t>());
  auto salt = kdf->find("salt");
  auto data = file.find("data");
  if (salt == kdf->end() || !salt->is_string() || data == file.end() || !data->is_string())
    return corrupt();
  auto salt_bytes = decodeBase64(salt->get_ref<const std::string&>());
  auto sealed = decodeBase64(data->get_ref<const std::string&>());
  if (!salt_bytes || !sealed) return corrupt();
  return Container{std::move(salt_bytes).value(), std::move(sealed).value(), count};
}

}  // namespace

std::optional<std::string> checkTripPassword(std::string_view password, std::string_view confirm) {
  std::size_t length = codePoints(password);
  if (length < kMinPasswordChars) return std::string("Mật khẩu cần ít nhất 8 ký tự.");
  if (onlyAsciiDigits(password) && length < kMinDigitsOnlyChars)
    return std::string("Mật khẩu chỉ gồm số cần ít nhất 10 chữ số.");
  if (password != confirm) return std::string("Hai mật khẩu không khớp.");
  return std::nullopt;
}

std::string titleSlug(std::string_view title) {
  std::string slug;
  bool pending_dash = false;
  for (char16_t c : decomposed(title)) {
    if (c >= 0x0300 && c <= 0x036F) continue;
    if (c == u'đ' || c == u'Đ') c = u'd';
    bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!alnum) {
      pending_dash = true;
      continue;
    }
    if (pending_dash && !slug.empty()) slug += '-';
    pending_dash = false;
    slug += static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  }
  return slug.empty() ? "chuyen-di" : slug;
}

Result<std::string> sealTripFile(const Json& payload, std::string_view password,
                                 std::string_view created_at, std::uint32_t iterations) {
  if (Status s = requireCrypto(); !s) return s.error();
  auto salt = randomBytes(kTripFileSaltBytes);
  if (!salt) return salt.error();
  auto key = deriveWrapKey(password, *salt, iterations);
  if (!key) return key.error();
  auto sealed = sealBytes(*key, dumpJson(payload));
  if (!sealed) return sealed.error();
  Json file{{"format", kTripFileFormat},
            {"created_at", created_at},
            {"kdf", {{"alg", kKdfAlg}, {"iterations", iterations}, {"salt", encodeBase64(*salt)}}},
            {"cipher", kCipher},
            {"data", encodeBase64(*sealed)}};
  return dumpJson(file);
}

Result<Json> openTripFile(std::string_view text, std::string_view password,
                          const KeyDeriver& derive) {
  if (Status s = requireCrypto(); !s) return s.error();
  if (text.size() > kMaxTripFileBytes) return makeError(kFileTooLarge, kFileTooLargeMessage);
  auto container = readContainer(text);
  if (!container) return container.error();
  auto key = derive(password, container->salt, container->iterations);
  if (!key) return key.error();
  auto plain = openBytes(*key, container->sealed);
  if (!plain) return makeError(kWrongPassword, kWrongPasswordMessage);
  auto payload = parseJson(*plain);
  if (!payload) return corrupt();
  if (Status s = checkTripPayload(*payload); !s) return s.error();
  return payload;
}

Status checkTripPayload(const Json& payload) {
  if (!payload.is_object() || !hasText(payload, "kind", kTripPayloadKind)) return invalidPayload();
  auto trip = payload.find("trip");
  if (trip == payload.end() || !trip->is_object()) return invalidPayload();
  auto title = trip->find("title");
  auto destinations = trip->find("destinations");
  if (title == trip->end() || !title->is_string()) return invalidPayload();
  if (destinations == trip->end() || !destinations->is_array()) return invalidPayload();
  for (const Json& code : *destinations)
    if (!code.is_string() || !isCode(code.get_ref<const std::string&>())) return invalidPayload();
  return {};
}

}  // namespace korvane::trips
