// Small symbols: texts of at most nine characters `a-zA-Z0-9_` packed into
// one 64-bit value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quorvan::env_common {

// Why a text is not a small symbol.
struct SymbolError {
  enum class Kind : std::uint8_t { SymbolTooLong, SymbolBadChar, MalformedSmallSymbol };
  Kind kind = Kind::MalformedSmallSymbol;
  std::size_t length = 0;  // SymbolTooLong: the text's length in bytes
  std::uint8_t byte = 0;   // SymbolBadChar: the first offending byte

  bool operator==(const SymbolError&) const = default;
};

// The error's display text, e.g. "symbol too long: length 10, max 9".
std::string to_string(const SymbolError& e);

// Longest text a small symbol holds, in bytes.
inline constexpr std::size_t kSymbolSmallMaxLen = 9;
// Tag in the low 8 bits of every small symbol.
inline constexpr std::uint64_t kSymbolSmallTag = 14;

// A value, or the reason there is none.
template <class T>
using SymbolResult = std::variant<T, SymbolError>;

// The packed value: tag in bits 0-7, then 6 bits per character with the last
// character lowest.
struct SymbolSmall {
  std::uint64_t value = kSymbolSmallTag;

  // The 6-bit code of one byte (`_` 1, digits 2-11, `A-Z` 12-37,
  // `a-z` 38-63), or SymbolBadChar carrying the byte.
  static SymbolResult<std::uint8_t> encode_byte(std::uint8_t b);

  // Packs `bytes`; too long is reported before any byte is looked at, and of
  // several bad bytes only the first.
  static SymbolResult<SymbolSmall> try_from_bytes(std::string_view bytes);

  bool operator==(const SymbolSmall&) const = default;
};

// A symbol value (only the small form exists here).
struct Symbol {
  SymbolSmall small;

  static SymbolResult<Symbol> try_from_small_bytes(std::string_view bytes);
  // Same as try_from_small_bytes over the UTF-8 bytes of `text`.
  static SymbolResult<Symbol> try_from_small_str(std::string_view text);

  bool operator==(const Symbol&) const = default;
};

}  // namespace quorvan::env_common
