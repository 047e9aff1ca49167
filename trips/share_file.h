// Trip share file: the password-protected container that carries one trip's workspace to
// another installation (`.krtrip`, format korvane.trip.v1, docs/trip-format.md).
//
// The container is compact JSON {format, created_at, kdf{alg, iterations, salt}, cipher, data};
// `data` is Base64 of sealBytes' output (IV ‖ ciphertext ‖ tag) under the key of deriveWrapKey
// (NFKC, UTF-8, PBKDF2-HMAC-SHA-256). The plaintext is the payload's compact JSON.
//
// The reader checks in a fixed order and stops at the first failure, so a damaged file never
// costs a key derivation: JSON, format/cipher/kdf.alg (kNotATripFile), the iteration range and
// Base64 of salt and data (kCorrupt), then the derivation and the opening (kWrongPassword), the
// plaintext JSON (kCorrupt) and the payload's shape (kInvalidPayload). Every error message is the
// Vietnamese text the import dialog shows; no decoder or library text reaches the user.
//
// Sealing and opening refuse to work unless cryptoSelfTest() passed. Pure apart from the random
// source; thread-safe (the RPC layer runs both on worker threads).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/crypto.h"
#include "base/json.h"
#include "base/result.h"

namespace korvane::trips {

inline constexpr const char* kTripFileFormat = "korvane.trip.v1";
inline constexpr const char* kTripPayloadKind = "korvane.trip.payload.v1";
inline constexpr std::uint32_t kTripFileIterations = 600000;
inline constexpr std::uint32_t kMinTripFileIterations = 1000;
inline constexpr std::uint32_t kMaxTripFileIterations = 5000000;
inline constexpr std::size_t kTripFileSaltBytes = 16;
// Larger texts are refused before parsing: no real trip comes near it.
inline constexpr std::size_t kMaxTripFileBytes = 20000000;

inline constexpr const char* kNotATripFile = "not_a_trip_file";
inline constexpr const char* kCorrupt = "corrupt";
inline constexpr const char* kWrongPassword = "wrong_password";
inline constexpr const char* kInvalidPayload = "invalid_payload";
inline constexpr const char* kFileTooLarge = "too_large";

inline constexpr const char* kNotATripFileMessage = "Tệp không phải tệp chuyến đi Korvane.";
inline constexpr const char* kCorruptMessage = "Tệp bị hỏng.";
inline constexpr const char* kWrongPasswordMessage = "Sai mật khẩu hoặc tệp đã bị thay đổi.";
inline constexpr const char* kInvalidPayloadMessage = "Nội dung tệp không hợp lệ.";
inline constexpr const char* kFileTooLargeMessage = "Tệp quá lớn.";
inline constexpr const char* kCryptoUnavailableMessage =
    "Không dùng được chức năng mã hóa trên máy này nên không thể tạo hay mở tệp chuyến đi.";

// The derivation the reader uses; tests pass a counting one to see that it was not reached.
using KeyDeriver =
    std::function<Result<SecretKey>(std::string_view, std::string_view, std::uint32_t)>;

// The message of the first broken password rule (length in code points, digits-only, the
// confirmation), or nothing when the password may protect a trip file.
std::optional<std::string> checkTripPassword(std::string_view password, std::string_view confirm);

// File-name stem from a trip title: ASCII letters and digits joined by "-", lower case;
// "chuyen-di" when nothing is left.
std::string titleSlug(std::string_view title);

// The container text of `payload` sealed under `password`, with a fresh salt and IV.
Result<std::string> sealTripFile(const Json& payload, std::string_view password,
                                 std::string_view created_at,
                                 std::uint32_t iterations = kTripFileIterations);

// The checked payload of a container, or the coded error of the first failing step.
Result<Json> openTripFile(std::string_view text, std::string_view password,
                          const KeyDeriver& derive = deriveWrapKey);

// kind, trip.title as text, trip.destinations as a list of three-capital-letter codes.
Status checkTripPayload(const Json& payload);

}  // namespace korvane::trips
