// Error enums: an enum every variant of which has an integer discriminant,
// under `contracterror`. Each value is a contract error code: the enum
// converts to and from the SDK's `Error` and `InvokeError`, and travels as a
// host value through `Error`.
#include <string>
#include <utility>
#include <vector>

#include "macros/derive_enum_int.hpp"
#include "macros/derive_type.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

using toolkit::TokenStream;
using toolkit::TokenTree;

// Splits the variants once through `int_enum_cases` and feeds the result to two consumers:
// `parts.cases` becomes the published spec entry, `parts.names` and `parts.values` become the
// match arms of the conversions. Names and values run in parallel, since the template repeats `$V`
// and `$value` together: the n-th value must belong to the n-th name. For `Low = 1, High = 2`
// decoding gets the arms `1u32 => Self::Low` and `2u32 => Self::High`, and encoding gets
// `from_contract_error(1u32)` and `from_contract_error(2u32)`.
TokenStream derive_type_error_enum_int(const TokenStream& crate_path, const TokenTree& ident,
                                       const std::vector<toolkit::Attribute>& attrs,
                                       const std::vector<toolkit::Variant>& variants, bool spec,
                                       const std::optional<std::string>& lib) {
  toolkit::Errors errors;
  IntEnumCases parts = int_enum_cases(variants, errors);
  // The errors of all variants have been gathered by now, so they are reported together. Neither a
  // spec entry nor an impl goes out with them.
  if (!errors.empty()) return toolkit::to_compile_errors(errors);
  std::vector<xdr::ScSpecUdtErrorEnumCaseV0> cases;
  cases.reserve(parts.cases.size());
  // Moves the doc and the name out of `parts.cases`, which must not be read afterwards; the
  // template below needs just `parts.names` and `parts.values`.
  for (IntEnumCase& c : parts.cases) cases.push_back({std::move(c.doc), std::move(c.name), c.value});

  TokenStream out;
  // The spec entry comes first in `out` and the impls are appended to it. With `spec` false the
  // output is the impls alone.
  if (spec) out = error_enum_spec_tokens(ident, attrs, lib, std::move(cases));
  // `assert_copy` compiles only for a `Copy` enum, which the by-reference conversions need to
  // write `*val`. A code without a variant, such as 7 when there are 1 and 2, hands back the error
  // unchanged; the arm needs `return` because the match stands inside `Ok(...)` and has to yield
  // `Self`. An error of another type is refused before its code is read, so its code 1 cannot pass
  // for `Low`. Decoding a host value turns such a refusal into `ConversionError`, and the code is
  // lost there.
  toolkit::quote_into(
      out,
      "const _: () = { fn assert_copy(v: $T) -> impl ::core::marker::Copy { v } };"
      "impl ::core::convert::TryFrom<$C::Error> for $T {"
      "  type Error = $C::Error;"
      "  #[inline(always)]"
      "  fn try_from(error: $C::Error) -> ::core::result::Result<Self, $C::Error> {"
      "    if error.is_type($C::xdr::ScErrorType::Contract) {"
      "      let discriminant = error.get_code();"
      "      ::core::result::Result::Ok(match discriminant {"
      "        $($value => Self::$V,)*"
      "        _ => return ::core::result::Result::Err(error),"
      "      })"
      "    } else {"
      "      ::core::result::Result::Err(error)"
      "    }"
      "  }"
      "}"
      "impl ::core::convert::TryFrom<&$C::Error> for $T {"
      "  type Error = $C::Error;"
      "  #[inline(always)]"
      "  fn try_from(error: &$C::Error) -> ::core::result::Result<Self, $C::Error> {"
      "    <_ as ::core::convert::TryFrom<$C::Error>>::try_from(*error)"
      "  }"
      "}"
      "impl ::core::convert::From<$T> for $C::Error {"
      "  #[inline(always)]"
      "  fn from(val: $T) -> $C::Error {"
      "    match val {"
      "      $($T::$V => $C::Error::from_contract_error($value),)*"
      "    }"
      "  }"
      "}"
      "impl ::core::convert::From<&$T> for $C::Error {"
      "  #[inline(always)]"
      "  fn from(val: &$T) -> $C::Error { <_ as ::core::convert::From<$T>>::from(*val) }"
      "}"
      "impl ::core::convert::TryFrom<$C::InvokeError> for $T {"
      "  type Error = $C::InvokeError;"
      "  #[inline(always)]"
      "  fn try_from(error: $C::InvokeError) -> ::core::result::Result<Self, $C::InvokeError> {"
      "    match error {"
      "      $C::InvokeError::Abort => ::core::result::Result::Err(error),"
      "      $C::InvokeError::Contract(code) => ::core::result::Result::Ok(match code {"
      "        $($value => Self::$V,)*"
      "        _ => return ::core::result::Result::Err(error),"
      "      }),"
      "    }"
      "  }"
      "}"
      "impl ::core::convert::TryFrom<&$C::InvokeError> for $T {"
      "  type Error = $C::InvokeError;"
      "  #[inline(always)]"
      "  fn try_from(error: &$C::InvokeError) -> ::core::result::Result<Self, $C::InvokeError> {"
      "    <_ as ::core::convert::TryFrom<$C::InvokeError>>::try_from(*error)"
      "  }"
      "}"
      "impl ::core::convert::From<$T> for $C::InvokeError {"
      "  #[inline(always)]"
      "  fn from(val: $T) -> $C::InvokeError {"
      "    match val {"
      "      $($T::$V => $C::InvokeError::Contract($value),)*"
      "    }"
      "  }"
      "}"
      "impl ::core::convert::From<&$T> for $C::InvokeError {"
      "  #[inline(always)]"
      "  fn from(val: &$T) -> $C::InvokeError { <_ as ::core::convert::From<$T>>::from(*val) }"
      "}"
      "impl $C::TryFromVal<$C::Env, $C::Val> for $T {"
      "  type Error = $C::ConversionError;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$C::Val) -> ::core::result::Result<Self,"
      "      $C::ConversionError> {"
      "    use $C::TryIntoVal;"
      "    let error: $C::Error = val.try_into_val(env)?;"
      "    ::core::convert::TryInto::try_into(error).map_err(|_| $C::ConversionError)"
      "  }"
      "}"
      "impl $C::TryFromVal<$C::Env, $T> for $C::Val {"
      "  type Error = $C::ConversionError;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$T) -> ::core::result::Result<Self,"
      "      $C::ConversionError> {"
      "    let error: $C::Error = val.into();"
      "    ::core::result::Result::Ok(error.into())"
      "  }"
      "}",
      {{"C", crate_path}, {"T", ident}, {"V", std::move(parts.names)}, {"value", std::move(parts.values)}});
  return out;
}

}  // namespace quorvan::macros
