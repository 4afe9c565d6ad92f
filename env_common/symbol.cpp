/*
 * Packs short texts into 64-bit symbol values and words the errors for texts that do not fit. The
 * Symbol functions hand over to SymbolSmall::try_from_bytes, which asks encode_byte for each
 * character's code. The first error ends the work and is passed up unchanged.
 */
#include "env_common/symbol.hpp"

namespace quorvan::env_common {

std::string to_string(const SymbolError& e) {
  switch (e.kind) {
    case SymbolError::Kind::SymbolTooLong:
      return "symbol too long: length " + std::to_string(e.length) + ", max " +
             std::to_string(kSymbolSmallMaxLen);
    case SymbolError::Kind::SymbolBadChar:
      return "symbol bad char: encountered " + std::to_string(unsigned(e.byte)) +
             ", supported range [a-zA-Z0-9_]";
    case SymbolError::Kind::MalformedSmallSymbol:
      break;
  }
  return "malformed small symbol";
}

SymbolResult<std::uint8_t> SymbolSmall::encode_byte(std::uint8_t b) {
  // Code 0 is never given out: a leading character with code 0 would vanish from the packed value,
  // making two texts equal.
  if (b == '_') return std::uint8_t(1);
  if (b >= '0' && b <= '9') return std::uint8_t(2 + (b - '0'));
  if (b >= 'A' && b <= 'Z') return std::uint8_t(12 + (b - 'A'));
  if (b >= 'a' && b <= 'z') return std::uint8_t(38 + (b - 'a'));
  return SymbolError{SymbolError::Kind::SymbolBadChar, 0, b};
}

SymbolResult<SymbolSmall> SymbolSmall::try_from_bytes(std::string_view bytes) {
  if (bytes.size() > kSymbolSmallMaxLen) {
    return SymbolError{SymbolError::Kind::SymbolTooLong, bytes.size(), 0};
  }
  std::uint64_t acc = 0;
  for (char c : bytes) {
    auto code = encode_byte(static_cast<std::uint8_t>(c));
    if (auto* err = std::get_if<SymbolError>(&code)) return *err;
    // "abc" has codes 38, 39 and 40, which gives 0x269E8 here and 0x269E80E with the tag.
    acc = (acc << 6) | std::get<std::uint8_t>(code);
  }
  // Nine characters fill 54 bits, so shifting by 8 loses none.
  return SymbolSmall{(acc << 8) | kSymbolSmallTag};
}

SymbolResult<Symbol> Symbol::try_from_small_bytes(std::string_view bytes) {
  auto small = SymbolSmall::try_from_bytes(bytes);
  if (auto* err = std::get_if<SymbolError>(&small)) return *err;
  return Symbol{std::get<SymbolSmall>(small)};
}

SymbolResult<Symbol> Symbol::try_from_small_str(std::string_view text) {
  return try_from_small_bytes(text);
}

}  // namespace quorvan::env_common
