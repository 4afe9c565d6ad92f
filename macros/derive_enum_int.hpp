// The per-variant step that integer enums and error enums share.
#pragma once

#include <vector>

#include <cstdint>

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"
#include "xdr/bounded.hpp"

namespace quorvan::macros {

// One case of an integer or error enum.
struct IntEnumCase {
  xdr::StringM<1024> doc;      // the variant's doc string
  xdr::StringM<60> name;       // the variant's name text (`r#` kept); empty when too long
  std::uint32_t value = 0;     // the discriminant; 0 when it was rejected
  toolkit::TokenTree literal;  // `value` as a `u32`-suffixed literal
};

// Reads `variant`'s discriminant and name, appending to `errors` in this
// order: a discriminant that is not an integer literal ("unsupported
// discriminant value on enum variant", at the expression) or one that does
// not fit in u32 ("..., must be parseable as u32", at the literal); then a
// name of more than 60 bytes ("enum variant name is too long: {len}, max is
// 60", at the identifier). The variant's fields are not looked at.
IntEnumCase int_enum_case(const toolkit::Variant& variant, toolkit::Errors& errors);

// Every variant's step in order, with the two lists that the conversions
// repeat over: each variant's `u32` literal and its identifier.
struct IntEnumCases {
  std::vector<IntEnumCase> cases;
  std::vector<toolkit::TokenStream> values;  // `{value}`
  std::vector<toolkit::TokenStream> names;   // `{V}`
};
IntEnumCases int_enum_cases(const std::vector<toolkit::Variant>& variants,
                            toolkit::Errors& errors);

}  // namespace quorvan::macros
