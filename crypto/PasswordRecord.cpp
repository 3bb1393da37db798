/*
 * Makes, parses and checks password records, and builds the bytes that both the records and the
 * package key hash. PasswordBytes folds a to z to capitals and encodes the password as UTF-8 into
 * a fixed buffer that is wiped afterwards. MakePasswordRecord hashes these bytes with a fresh salt
 * and writes four fields joined by '$', with strict base64 for the salt and the hash.
 * CheckPassword parses a record, hashes the entered password again with the record's salt and
 * rounds, and compares the two hashes in constant time. Any parse failure or thrown error counts
 * as a mismatch.
 */
#include "crypto/PasswordRecord.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "crypto/PasswordBytes.h"

namespace lmv {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;
// Salts of other lengths verify too, within reason.
constexpr std::size_t kMinSaltSize = 8;
constexpr std::size_t kMaxSaltSize = 64;

// Only the 26 ASCII lower case letters change. Surrogates and Cyrillic letters pass through
// unchanged.
char16_t FoldUnit(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of 3 bytes gives 4 digits, and a short last group is padded with '='. A 16-byte salt
// is 5 full groups plus 1 byte, so 24 characters ending "==". A 32-byte hash is 10 groups plus 2
// bytes, so 44 characters ending "=".
std::string Base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) v |= bytes[i + 2];
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += n > 1 ? kBase64[v >> 6 & 63] : '=';
    out += n > 2 ? kBase64[v & 63] : '=';
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict: whole groups of four, padding only at the end, no stray bits.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
  // The empty text is refused here, so an empty salt or hash field never parses.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    // Padding is recognised only in the last group. An '=' anywhere else reaches Base64Value and
    // fails as -1.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits.
      const int d = k >= 4 - pad ? 0 : Base64Value(text[i + static_cast<std::size_t>(k)]);
      if (d < 0) return std::nullopt;
      v = v << 6 | static_cast<std::uint32_t>(d);
    }
    // With one '=', the low 2 bits of the third digit must be zero, so each byte has exactly one
    // encoding.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

struct Record {
  std::uint32_t iterations = 0;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> hash;
};

std::optional<std::uint32_t> ParseIterations(std::string_view text) {
  // Decimal digits without a sign or leading zeros; up to 8 digits covers the limit.
  if (text.empty() || text.size() > 8 || text[0] == '0') return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > kMaxPasswordIterations) return std::nullopt;
  return v;
}

std::optional<Record> ParseRecord(std::string_view text) {
  std::string_view fields[4];
  // Only the first three '$' split the text. Anything after them, further '$' included, stays in
  // the hash field.
  for (int i = 0; i < 3; ++i) {
    const auto sep = text.find('$');
    if (sep == std::string_view::npos) return std::nullopt;
    fields[i] = text.substr(0, sep);
    text.remove_prefix(sep + 1);
  }
  fields[3] = text;
  if (fields[0] != kScheme) return std::nullopt;
  Record r;
  const auto iterations = ParseIterations(fields[1]);
  auto salt = FromBase64(fields[2]);
  auto hash = FromBase64(fields[3]);  // a fifth field fails here: '$' is no base64 digit
  if (!iterations || !salt || !hash) return std::nullopt;
  // Hashes must be exactly 32 bytes. Salts may be 8 to 64 bytes, so records with other salt
  // lengths still verify.
  if (salt->size() < kMinSaltSize || salt->size() > kMaxSaltSize || hash->size() != kHashSize) return std::nullopt;
  r.iterations = *iterations;
  r.salt = std::move(*salt);
  r.hash = std::move(*hash);
  return r;
}

// Looks at every byte whatever the earlier ones were.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // The lengths are compared first because only the byte contents need constant time.
  if (a.size() != b.size()) return false;
  // OR-ing every XOR into one volatile byte stops the loop from leaving early at the first
  // difference.
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
  return difference == 0;
}

}  // namespace

// Each UTF-16 unit gives at most 3 bytes, and a surrogate pair uses 2 units for 4 bytes. That
// makes 3 bytes per unit enough, so put never writes past the end.
PasswordBytes::PasswordBytes(std::u16string_view password) : buffer_(password.size() * 3) {
  for (std::size_t i = 0; i < password.size(); ++i) {
    char32_t c = FoldUnit(password[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < password.size() && password[i + 1] >= 0xDC00 &&
        password[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low unit is
      // used up.
      c = 0x10000 + ((c - 0xD800) << 10) + (password[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate becomes U+FFFD, which encodes as 3 bytes.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | c >> 6);
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | c >> 12);
      put(0x80 | (c >> 6 & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | c >> 18);
      put(0x80 | (c >> 12 & 0x3F));
      put(0x80 | (c >> 6 & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
}

// The whole buffer is wiped, the unused tail included.
PasswordBytes::~PasswordBytes() { SecureZero(buffer_.data(), buffer_.size()); }

std::u16string FoldPassword(std::u16string_view password) {
  std::u16string folded(password);
  for (char16_t& c : folded) c = FoldUnit(c);
  return folded;
}

std::string MakePasswordRecord(std::u16string_view password) { return MakePasswordRecord(password, kPasswordIterations); }

std::string MakePasswordRecord(std::u16string_view password, std::uint32_t iterations) {
  if (iterations < 1 || iterations > kMaxPasswordIterations) {
    throw std::invalid_argument("password iteration count out of range");
  }
  // The iteration count is checked first, so a bad count throws even for an empty password.
  if (password.empty()) return {};
  std::array<std::uint8_t, kSaltSize> salt;
  SecureRandomBytes(salt);
  std::array<std::uint8_t, kHashSize> hash;
  {
    const PasswordBytes bytes(password);
    Pbkdf2Sha256(bytes.bytes(), salt, iterations, hash);
  }
  return std::string(kScheme) + '$' + std::to_string(iterations) + '$' + Base64(salt) + '$' + Base64(hash);
}

bool IsPasswordRecord(std::string_view record) noexcept {
  try {
    // ParseRecord allocates and can throw, but this function must not throw.
    return ParseRecord(record).has_value();
  } catch (...) {
    return false;
  }
}

bool CheckPassword(std::string_view record, std::u16string_view entered) noexcept {
  try {
    const std::optional<Record> r = ParseRecord(record);
    if (!r) return false;
    std::array<std::uint8_t, kHashSize> derived;
    {
      const PasswordBytes bytes(entered);
      Pbkdf2Sha256(bytes.bytes(), r->salt, r->iterations, derived);
    }
    // The 32-byte length was already enforced by ParseRecord.
    return ConstantTimeEqual(derived, r->hash);
  } catch (...) {
    return false;
  }
}

void SecureZero(void* data, std::size_t size) noexcept {
  // Null or zero size does nothing.
  if (!data || size == 0) return;
#if defined(__GNUC__)
  std::memset(data, 0, size);
  // The compiler must assume that this reads the memory, so it keeps the memset.
  __asm__ __volatile__("" : : "r"(data) : "memory");
#else
  volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(data);
  while (size--) *p++ = 0;
#endif
}

}  // namespace lmv
