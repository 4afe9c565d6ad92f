// Identifier checks and identifiers built from text.
#pragma once

#include <string_view>

#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// Whether `text` is an identifier as the compiler's `Ident::new` takes it:
// XID_Start or `_` then XID_Continue characters (`_` alone included, as the
// compiler takes it), or `r#` and an identifier that is neither `_` nor a
// path keyword (`crate`, `self`, `super`, `Self`).
bool is_valid_ident(std::string_view text);

// An identifier token from text; a text that is no identifier panics as the
// compiler does: `"text"` is not a valid identifier (in backticks), or
// `crate` cannot be a raw identifier.
TokenTree ident_from_text(std::string_view text, SpanId span = kCallSite);

// Whether `text` is a keyword in edition 2021 (strict or reserved).
bool is_keyword(std::string_view text);

}  // namespace quorvan::toolkit
