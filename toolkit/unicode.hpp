// Unicode properties the core needs, from tables generated out of the
// Unicode Character Database (see unicode_gen.py).
#pragma once

#include <string>
#include <string_view>

namespace quorvan::toolkit {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
bool is_white_space(char32_t c);

// Full case mapping (SpecialCasing included, without locale or context
// conditions), as Rust's str::to_uppercase / to_lowercase do.
std::string to_upper(std::string_view utf8);
std::string to_lower(std::string_view utf8);

// The text in Normalization Form C (canonical decomposition, canonical
// ordering, canonical composition), as the compiler normalises identifiers.
std::string nfc(std::string_view utf8);

// Trims White_Space characters at both ends, as Rust's str::trim.
std::string_view trim_white_space(std::string_view utf8);

// The text with every character escaped as Rust's char::escape_debug does
// (\0 \t \r \n \\ \" and, when asked, \'; grapheme extenders and characters
// that do not print as \u{hex}). Without the surrounding quotes.
std::string escape_debug(std::string_view utf8, bool escape_single_quote);

// Decodes one UTF-8 character at `i` (advancing it); invalid bytes decode
// as U+FFFD one byte at a time.
char32_t decode_utf8(std::string_view s, std::size_t& i);
void encode_utf8(char32_t c, std::string& out);

}  // namespace quorvan::toolkit
