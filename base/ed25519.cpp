#include "base/ed25519.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace korvane {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using Bytes32 = std::array<std::uint8_t, 32>;

// ---- GF(2^255 - 19), five 51-bit limbs. Values between operations are "weakly reduced": every
// limb a little above 2^51 at most, the value below 2p only after contract(). ----

constexpr u64 kMask51 = (u64{1} << 51) - 1;

struct Fe {
  u64 v[5];
};

constexpr Fe feSmall(u64 n) {
  return Fe{{n, 0, 0, 0, 0}};
}

void carryFull(Fe& t) {
  t.v[1] += t.v[0] >> 51;
  t.v[0] &= kMask51;
  t.v[2] += t.v[1] >> 51;
  t.v[1] &= kMask51;
  t.v[3] += t.v[2] >> 51;
  t.v[2] &= kMask51;
  t.v[4] += t.v[3] >> 51;
  t.v[3] &= kMask51;
  t.v[0] += 19 * (t.v[4] >> 51);
  t.v[4] &= kMask51;
}

// Bit 255 is ignored: callers read it separately (the sign of x).
Fe feFromBytes(const std::uint8_t* s) {
  auto load64 = [s](int at) {
    u64 r = 0;
    for (int i = 7; i >= 0; --i) r = (r << 8) | s[at + i];
    return r;
  };
  return Fe{{load64(0) & kMask51, (load64(6) >> 3) & kMask51, (load64(12) >> 6) & kMask51,
             (load64(19) >> 1) & kMask51, (load64(24) >> 12) & kMask51}};
}

// The unique representative below p, as 32 little-endian bytes.
Bytes32 feToBytes(Fe t) {
  carryFull(t);
  carryFull(t);
  // t < 2^255 + small. Adding 19 wraps past 2^255 exactly when t >= p.
  t.v[0] += 19;
  carryFull(t);
  // Offset by 2^255 - 19 and drop bit 255: t - p when t >= p, t otherwise.
  t.v[0] += (u64{1} << 51) - 19;
  for (int i = 1; i < 5; ++i) t.v[i] += (u64{1} << 51) - 1;
  for (int i = 0; i < 4; ++i) {
    t.v[i + 1] += t.v[i] >> 51;
    t.v[i] &= kMask51;
  }
  t.v[4] &= kMask51;
  const u64 w[4] = {t.v[0] | (t.v[1] << 51), (t.v[1] >> 13) | (t.v[2] << 38),
                    (t.v[2] >> 26) | (t.v[3] << 25), (t.v[3] >> 39) | (t.v[4] << 12)};
  Bytes32 out{};
  for (int i = 0; i < 32; ++i) out[i] = static_cast<std::uint8_t>(w[i / 8] >> (8 * (i % 8)));
  return out;
}

Fe feAdd(const Fe& f, const Fe& g) {
  Fe h;
  for (int i = 0; i < 5; ++i) h.v[i] = f.v[i] + g.v[i];
  carryFull(h);
  return h;
}

// f + 4p - g keeps every limb positive for weakly reduced g.
Fe feSub(const Fe& f, const Fe& g) {
  constexpr u64 k4p0 = 4 * ((u64{1} << 51) - 19);
  constexpr u64 k4pi = 4 * ((u64{1} << 51) - 1);
  Fe h;
  h.v[0] = f.v[0] + k4p0 - g.v[0];
  for (int i = 1; i < 5; ++i) h.v[i] = f.v[i] + k4pi - g.v[i];
  carryFull(h);
  return h;
}

Fe feNeg(const Fe& f) {
  return feSub(feSmall(0), f);
}

Fe feMul(const Fe& f, const Fe& g) {
  const u64 f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
  const u64 g0 = g.v[0], g1 = g.v[1], g2 = g.v[2], g3 = g.v[3], g4 = g.v[4];
  const u64 g1_19 = 19 * g1, g2_19 = 19 * g2, g3_19 = 19 * g3, g4_19 = 19 * g4;
  u128 r0 =
      (u128)f0 * g0 + (u128)f1 * g4_19 + (u128)f2 * g3_19 + (u128)f3 * g2_19 + (u128)f4 * g1_19;
  u128 r1 = (u128)f0 * g1 + (u128)f1 * g0 + (u128)f2 * g4_19 + (u128)f3 * g3_19 + (u128)f4 * g2_19;
  u128 r2 = (u128)f0 * g2 + (u128)f1 * g1 + (u128)f2 * g0 + (u128)f3 * g4_19 + (u128)f4 * g3_19;
  u128 r3 = (u128)f0 * g3 + (u128)f1 * g2 + (u128)f2 * g1 + (u128)f3 * g0 + (u128)f4 * g4_19;
  u128 r4 = (u128)f0 * g4 + (u128)f1 * g3 + (u128)f2 * g2 + (u128)f3 * g1 + (u128)f4 * g0;
  r1 += r0 >> 51;
  r2 += r1 >> 51;
  r3 += r2 >> 51;
  r4 += r3 >> 51;
  Fe h;
  h.v[1] = static_cast<u64>(r1) & kMask51;
  h.v[2] = static_cast<u64>(r2) & kMask51;
  h.v[3] = static_cast<u64>(r3) & kMask51;
  h.v[4] = static_cast<u64>(r4) & kMask51;
  u128 low = (u128)(static_cast<u64>(r0) & kMask51) + (r4 >> 51) * 19;
  h.v[0] = static_cast<u64>(low) & kMask51;
  h.v[1] += static_cast<u64>(low >> 51);
  return h;
}

Fe feSq(const Fe& f) {
  return feMul(f, f);
}

// f^e for an exponent given as 32 little-endian bytes.
Fe fePow(const Fe& f, const Bytes32& e) {
  Fe r = feSmall(1);
  for (int bit = 255; bit >= 0; --bit) {
    r = feSq(r);
    if ((e[bit / 8] >> (bit % 8)) & 1) r = feMul(r, f);
  }
  return r;
}

Bytes32 exponent(std::uint8_t low, std::uint8_t high) {
  Bytes32 e;
  e.fill(0xff);
  e[0] = low;
  e[31] = high;
  return e;
}

Fe feInvert(const Fe& f) {
  return fePow(f, exponent(0xeb, 0x7f));
}  // p - 2

bool feEqual(const Fe& f, const Fe& g) {
  return feToBytes(f) == feToBytes(g);
}
bool feIsZero(const Fe& f) {
  return feToBytes(f) == Bytes32{};
}
bool feIsNegative(const Fe& f) {
  return feToBytes(f)[0] & 1;
}

struct Constants {
  Fe d;        // -121665 / 121666
  Fe d2;       // 2d
  Fe sqrt_m1;  // 2^((p-1)/4)
};

const Constants& constants() {
  static const Constants c = [] {
    Constants k;
    k.d = feMul(feNeg(feSmall(121665)), feInvert(feSmall(121666)));
    k.d2 = feAdd(k.d, k.d);
    k.sqrt_m1 = fePow(feSmall(2), exponent(0xfb, 0x1f));  // (p - 1) / 4
    return k;
  }();
  return c;
}

// ---- Points in extended coordinates (X:Y:Z:T), x = X/Z, y = Y/Z, xy = T/Z. ----

struct Point {
  Fe x, y, z, t;
};

Point identity() {
  return Point{feSmall(0), feSmall(1), feSmall(1), feSmall(0)};
}

// Unified addition (Hisil-Wong-Carter-Dawson 2008, a = -1): complete on the whole curve because
// d is not a square, so it also doubles and handles points of small order.
Point add(const Point& p, const Point& q) {
  Fe a = feMul(feSub(p.y, p.x), feSub(q.y, q.x));
  Fe b = feMul(feAdd(p.y, p.x), feAdd(q.y, q.x));
  Fe c = feMul(feMul(p.t, constants().d2), q.t);
  Fe d = feMul(feAdd(p.z, p.z), q.z);
  Fe e = feSub(b, a), f = feSub(d, c), g = feAdd(d, c), h = feAdd(b, a);
  return Point{feMul(e, f), feMul(g, h), feMul(f, g), feMul(e, h)};
}

Point negate(const Point& p) {
  return Point{feNeg(p.x), p.y, p.z, feNeg(p.t)};
}

bool isIdentity(const Point& p) {
  return feIsZero(p.x) && feEqual(p.y, p.z);
}

// RFC 8032 5.1.3 without the y < p check; x = 0 with the sign bit set is accepted as x = 0.
bool decodePoint(const std::uint8_t* s, Point& out) {
  const Constants& k = constants();
  Fe y = feFromBytes(s);
  const bool sign = s[31] >> 7;
  Fe y2 = feSq(y);
  Fe u = feSub(y2, feSmall(1));
  Fe v = feAdd(feMul(k.d, y2), feSmall(1));
  Fe v3 = feMul(feSq(v), v);
  Fe v7 = feMul(feSq(v3), v);
  Fe x = feMul(feMul(u, v3), fePow(feMul(u, v7), exponent(0xfd, 0x0f)));  // (p - 5) / 8
  Fe vx2 = feMul(v, feSq(x));
  if (!feEqual(vx2, u)) {
    if (!feEqual(vx2, feNeg(u))) return false;
    x = feMul(x, k.sqrt_m1);
  }
  if (feIsNegative(x) != sign) x = feNeg(x);
  out = Point{x, y, feSmall(1), feMul(x, y)};
  return true;
}

const Point& basePoint() {
  static const Point b = [] {
    Bytes32 enc;
    enc.fill(0x66);
    enc[0] = 0x58;
    Point p;
    decodePoint(enc.data(), p);
    return p;
  }();
  return b;
}

// ---- Scalars modulo l = 2^252 + 27742317777372353535851937790883648493. ----

constexpr Bytes32 kOrderLe = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                              0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

bool belowOrder(const std::uint8_t* s) {
  for (int i = 31; i >= 0; --i) {
    if (s[i] != kOrderLe[i]) return s[i] < kOrderLe[i];
  }
  return false;
}

struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

// A 64-byte little-endian number reduced modulo l.
bool reduceWide(const std::uint8_t* wide, Bytes32& out) {
  std::unique_ptr<BIGNUM, BnFree> n(BN_lebin2bn(wide, 64, nullptr));
  std::unique_ptr<BIGNUM, BnFree> l(BN_lebin2bn(kOrderLe.data(), 32, nullptr));
  std::unique_ptr<BIGNUM, BnFree> r(BN_new());
  std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
  if (!n || !l || !r || !ctx) return false;
  if (!BN_nnmod(r.get(), n.get(), l.get(), ctx.get())) return false;
  return BN_bn2lebinpad(r.get(), out.data(), 32) == 32;
}

bool bit(const Bytes32& scalar, int i) {
  return (scalar[i / 8] >> (i % 8)) & 1;
}

// [a]P + [b]Q by joint double-and-add.
Point doubleScalarMul(const Bytes32& a, const Point& p, const Bytes32& b, const Point& q) {
  const Point pq = add(p, q);
  Point r = identity();
  for (int i = 255; i >= 0; --i) {
    r = add(r, r);
    const bool ba = bit(a, i), bb = bit(b, i);
    if (ba && bb) {
      r = add(r, pq);
    } else if (ba) {
      r = add(r, p);
    } else if (bb) {
      r = add(r, q);
    }
  }
  return r;
}

bool sha512(std::string_view a, std::string_view b, std::string_view c, std::uint8_t out[64]) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned int length = 0;
  return ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha512(), nullptr) == 1 &&
         EVP_DigestUpdate(ctx.get(), a.data(), a.size()) == 1 &&
         EVP_DigestUpdate(ctx.get(), b.data(), b.size()) == 1 &&
         EVP_DigestUpdate(ctx.get(), c.data(), c.size()) == 1 &&
         EVP_DigestFinal_ex(ctx.get(), out, &length) == 1 && length == 64;
}

const std::uint8_t* bytesOf(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Result<PkeyPtr> privateKeyOf(std::string_view seed) {
  if (seed.size() != kEd25519KeyBytes)
    return makeError("bad_key", "an Ed25519 private key is 32 bytes");
  PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(seed), seed.size()),
              EVP_PKEY_free);
  if (!key) return makeError("crypto", "OpenSSL refused the Ed25519 private key");
  return key;
}

Result<std::string> rawKey(EVP_PKEY* key, bool private_part) {
  std::string out(kEd25519KeyBytes, '\0');
  std::size_t length = out.size();
  auto* data = reinterpret_cast<unsigned char*>(out.data());
  int done = private_part ? EVP_PKEY_get_raw_private_key(key, data, &length)
                          : EVP_PKEY_get_raw_public_key(key, data, &length);
  if (done != 1 || length != kEd25519KeyBytes)
    return makeError("crypto", "OpenSSL could not export the Ed25519 key");
  return out;
}

}  // namespace

bool ed25519Verify(std::string_view public_key, std::string_view signature,
                   std::string_view message) {
  if (public_key.size() != kEd25519KeyBytes || signature.size() != kEd25519SignatureBytes)
    return false;
  const std::uint8_t* r_bytes = bytesOf(signature);
  const std::uint8_t* s_bytes = r_bytes + 32;
  if (!belowOrder(s_bytes)) return false;
  Point a, r;
  if (!decodePoint(bytesOf(public_key), a) || !decodePoint(r_bytes, r)) return false;

  std::uint8_t hash[64];
  Bytes32 k, s;
  if (!sha512(signature.substr(0, 32), public_key, message, hash) || !reduceWide(hash, k))
    return false;
  std::memcpy(s.data(), s_bytes, 32);

  // [S]B - [k]A - R, times the cofactor, must be the identity.
  Point check = add(doubleScalarMul(s, basePoint(), k, negate(a)), negate(r));
  for (int i = 0; i < 3; ++i) check = add(check, check);
  return isIdentity(check);
}

Result<Ed25519KeyPair> ed25519Generate() {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
    return makeError("crypto", "OpenSSL could not generate an Ed25519 key");
  PkeyPtr key(raw, EVP_PKEY_free);
  auto private_key = rawKey(key.get(), true);
  if (!private_key) return private_key.error();
  auto public_key = rawKey(key.get(), false);
  if (!public_key) return public_key.error();
  return Ed25519KeyPair{std::move(*private_key), std::move(*public_key)};
}

Result<std::string> ed25519PublicKey(std::string_view private_key) {
  auto key = privateKeyOf(private_key);
  if (!key) return key.error();
  return rawKey(key->get(), false);
}

Result<std::string> ed25519Sign(std::string_view private_key, std::string_view message) {
  auto key = privateKeyOf(private_key);
  if (!key) return key.error();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::string signature(kEd25519SignatureBytes, '\0');
  std::size_t length = signature.size();
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     bytesOf(message), message.size()) != 1 ||
      length != kEd25519SignatureBytes)
    return makeError("crypto", "OpenSSL could not sign with Ed25519");
  return signature;
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

Result<std::string> fromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    int high = nibble(hex[i]), low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) return makeError("bad_hex", "not a hexadecimal text");
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

}  // namespace korvane
