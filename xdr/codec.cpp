// Error texts and UTF-8 validation.
#include <string>

#include "xdr/bounded.hpp"
#include "xdr/codec.hpp"

namespace quorvan::xdr {

// The presence of error_len decides the wording: with a length the sequence is wrong, without one
// the input merely stopped too early.
std::string to_string(const Utf8Error& e) {
  if (e.error_len) {
    return "invalid utf-8 sequence of " + std::to_string(*e.error_len) + " bytes from index " +
           std::to_string(e.valid_up_to);
  }
  return "incomplete utf-8 byte sequence from index " + std::to_string(e.valid_up_to);
}

std::string debug_string(const Utf8Error& e) {
  std::string len = e.error_len ? "Some(" + std::to_string(*e.error_len) + ")" : "None";
  return "Utf8Error { valid_up_to: " + std::to_string(e.valid_up_to) + ", error_len: " + len + " }";
}

namespace {

const char* io_kind_name(IoErrorKind k) {
  switch (k) {
    case IoErrorKind::UnexpectedEof:
      return "UnexpectedEof";
    case IoErrorKind::WriteZero:
      return "WriteZero";
    case IoErrorKind::OutOfMemory:
      return "OutOfMemory";
    case IoErrorKind::Other:
      break;
  }
  return "Other";
}

// Debug form of a text: quoted, with quotes and backslashes escaped.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

struct ErrorInfo {
  const char* name;
  const char* text;
};

// Indexed by the numeric value of ErrorKind, so the rows must keep the order of that enum:
// DepthLimitExceeded is 8 and must stay at index 8. The two empty texts are not used for display,
// since to_string takes those from the payload.
constexpr ErrorInfo kErrors[] = {
    {"Invalid", "xdr value invalid"},
    {"Unsupported", "xdr value unsupported"},
    {"LengthExceedsMax", "xdr value max length exceeded"},
    {"LengthMismatch", "xdr value length does not match"},
    {"NonZeroPadding", "xdr padding contains non-zero bytes"},
    {"Utf8Error", ""},
    {"InvalidHex", "hex invalid"},
    {"Io", ""},
    {"DepthLimitExceeded", "depth limit exceeded"},
    {"LengthLimitExceeded", "length limit exceeded"},
};

const ErrorInfo& info(ErrorKind k) {
  size_t i = static_cast<size_t>(k);
  // A kind outside the table, such as the 0xFF that marks success in Result<void>, falls back to
  // row 0 instead of indexing past the end.
  return kErrors[i < std::size(kErrors) ? i : 0];
}

}  // namespace

std::string to_string(const IoError& e) { return std::string(e.message()); }

std::string debug_string(const IoError& e) {
  return std::string("Error { kind: ") + io_kind_name(e.kind) + ", message: " + quoted(e.message()) +
         " }";
}

std::string to_string(const Error& e) {
  if (e.kind() == ErrorKind::Utf8Error) return to_string(e.utf8());
  if (e.kind() == ErrorKind::Io) return to_string(e.io());
  return info(e.kind()).text;
}

std::string debug_string(const Error& e) {
  if (e.kind() == ErrorKind::Utf8Error) return "Utf8Error(" + debug_string(e.utf8()) + ")";
  if (e.kind() == ErrorKind::Io) return "Io(" + debug_string(e.io()) + ")";
  return info(e.kind()).name;
}

namespace {

bool is_cont(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed sequence at `i`, or the error (its valid_up_to is
// `i`) when the bytes there are ill-formed.
Result<size_t> sequence_at(std::span<const uint8_t> s, size_t i) {
  const uint8_t b0 = s[i];
  if (b0 < 0x80) return size_t{1};
  const size_t n = s.size();
  const auto at = static_cast<uint32_t>(i);
  auto incomplete = [&]() { return Utf8Error{at, std::nullopt}; };
  auto bad = [&](uint8_t len) { return Utf8Error{at, len}; };
  // C0 and C1 are left out because they could only start overlong forms; they end in the final
  // else with length 1.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (i + 1 >= n) return incomplete();
    if (!is_cont(s[i + 1])) return bad(1);
    return size_t{2};
  }
  // Only the second byte has narrowed limits. E0 needs at least A0 and F0 at least 90 to rule out
  // overlong forms, ED at most 9F to rule out surrogates, and F4 at most 8F to stay within
  // U+10FFFF.
  uint8_t lo = 0x80, hi = 0xBF;
  size_t width;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    width = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    width = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return bad(1);
  }
  if (i + 1 >= n) return incomplete();
  if (s[i + 1] < lo || s[i + 1] > hi) return bad(1);
  for (size_t k = 2; k < width; ++k) {
    if (i + k >= n) return incomplete();
    // The k bytes before this one could still begin a valid sequence, so they form the reported
    // length: E2 82 41 fails at k = 2 and gives 2.
    if (!is_cont(s[i + k])) return bad(static_cast<uint8_t>(k));
  }
  return width;
}

}  // namespace

Result<void> validate_utf8(std::span<const uint8_t> bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    auto r = sequence_at(bytes, i);
    if (!r.ok()) return r.error();
    i += *r;
  }
  return {};
}

std::string utf8_lossy(std::span<const uint8_t> bytes) {
  std::string out;
  // A starting size, not a bound: a bad byte can become three, as with 80 80, which gives 6 bytes.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    auto r = sequence_at(bytes, i);
    if (r.ok()) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), *r);
      i += *r;
      continue;
    }
    out += "\xEF\xBF\xBD";
    const auto len = r.error().utf8().error_len;
    // Without a length the input ended inside a sequence, so one mark stands for all that is left.
    // Otherwise the length is at least 1, so the loop advances.
    i = len ? i + *len : bytes.size();
  }
  return out;
}

}  // namespace quorvan::xdr
