// Tokens that name an SDK symbol made from a string literal.
#pragma once

#include "toolkit/error.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// For a literal whose value is a small symbol, the block
//   { #[allow(deprecated)] const SYMBOL: {C}::Symbol = {C}::Symbol::short(lit); SYMBOL }
// with `lit` as given; otherwise the symbol error as a compile error at the
// literal. `crate_path` is the path `{C}`.
toolkit::TokenStream short_symbol(const toolkit::TokenStream& crate_path,
                                  const toolkit::TokenTree& literal);

// As short_symbol, but a text longer than a small symbol becomes the run-time
// symbol `{ {C}::Symbol::new(env, lit) }`, its characters unchecked.
toolkit::TokenStream short_or_long(const toolkit::TokenStream& crate_path,
                                   const toolkit::TokenStream& env,
                                   const toolkit::TokenTree& literal);

// The one string literal that `input` must consist of (None-delimited
// groups are looked through), or the parse error at the offending token:
// "expected string literal", "unexpected token", or at the call site
// "unexpected end of input, expected string literal".
toolkit::Result<toolkit::TokenTree> parse_lit_str(const toolkit::TokenStream& input);

}  // namespace quorvan::macros
