// Values of literal tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/token.hpp"

namespace quorvan::toolkit {

enum class LiteralKind { Str, RawStr, ByteStr, RawByteStr, CStr, Char, Byte, Int, Float, Other };

// The kind of a literal from its source text (a suffix may follow).
LiteralKind literal_kind(std::string_view source_text);

// The value of a string literal (plain or raw, any suffix rejected), escapes
// processed; nullopt when the text is no string literal.
std::optional<std::string> string_literal_value(std::string_view source_text);

// The same for byte-string literals (plain or raw).
std::optional<std::string> byte_string_literal_value(std::string_view source_text);

// The bytes of a C-string literal (plain or raw), without the terminating
// NUL; nullopt when the text is no C-string literal or holds a NUL.
std::optional<std::string> c_string_literal_value(std::string_view source_text);

// The character of a char literal, as UTF-8; nullopt when the text is no
// char literal of exactly one character.
std::optional<std::string> char_literal_value(std::string_view source_text);

// The byte of a byte literal.
std::optional<unsigned char> byte_literal_value(std::string_view source_text);

// The source text of a string literal holding `value` (escaping `"`, `\`
// and control characters; other characters stand as they are).
std::string quote_string(std::string_view value);

// The source text of a byte-string literal holding `bytes` (printable ASCII
// as it is, every other byte as \xNN).
std::string quote_byte_string(std::string_view bytes);

// Whether `t` is a string-literal token (plain or raw, no suffix).
bool is_string_literal(const TokenTree& t);

// The value of an integer literal read as an unsigned 32-bit number, by its
// value: any base, `_` separators and type suffix allowed. `value` is set on
// success; otherwise `error` holds the integer parsing error's text ("number
// too large to fit in target type", "cannot parse integer from empty
// string"). nullopt when the text is no integer literal (a float, a char,
// a string, a negative number, ...).
struct IntU32 {
  std::optional<std::uint32_t> value;
  std::string error;
};
std::optional<IntU32> int_literal_u32(std::string_view source_text);

// The literal that `t` is, looking through the invisible groups that a
// declarative macro's `$x:literal` / `$x:expr` fragment arrives in (each
// holding exactly one tree); null when `t` is no such literal.
const TokenTree* lone_literal(const TokenTree& t);

}  // namespace quorvan::toolkit
