// Integer enums: an enum every variant of which has an integer discriminant
// travels as its number alone, a `u32` host value or `ScVal::U32`; case
// names appear only in the spec entry.
#include "macros/derive_enum_int.hpp"

#include <string>
#include <utility>
#include <vector>

#include "macros/arbitrary.hpp"
#include "macros/derive_type.hpp"
#include "macros/doc.hpp"
#include "toolkit/literal.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;
using toolkit::TokenTree;

// Case names of the spec records hold at most this many bytes.
constexpr std::size_t kMaxIntCaseNameLen = 60;

// The discriminant's value, or 0 after appending why it cannot be one.
std::uint32_t discriminant_value(const toolkit::Expr& expr, toolkit::Errors& errors) {
  const toolkit::TokenRange& tokens = expr.tokens;
  // Only an expression of exactly one token can be a literal, so `-1` (two tokens), `1 + 1` and `1
  // as u32` are refused without being evaluated. The size test also guards `front()`, which must
  // not be called on an empty range.
  const TokenTree* lit = tokens.size() == 1 ? toolkit::lone_literal(tokens.front()) : nullptr;
  // Two layers of optional tell the failures apart: no outer value for something that is not an
  // integer literal, such as `1.0`, and an outer value with an empty `value` for an integer too
  // large, such as `4294967296`.
  auto parsed = lit ? toolkit::int_literal_u32(lit->text) : std::nullopt;
  if (!parsed) {
    // `lit` may be null here, so the error is placed by the expression's ends: for `1 as u32` it
    // runs from `1` to `u32`.
    errors.push_back(toolkit::error_over(expr.first(), expr.last(),
                                         "unsupported discriminant value on enum variant"));
    return 0;
  }
  if (!parsed->value) {
    // `lit` cannot be null here, because `parsed` is set only from a literal.
    errors.push_back(toolkit::error_at(
        lit->span, "unsupported discriminant value on enum variant, must be parseable as u32"));
    // 0 is a legal discriminant too, so callers must look at `errors`, not at the result, to learn
    // of a failure.
    return 0;
  }
  return *parsed->value;
}

}  // namespace

// A rejected discriminant does not stop the name check, so one variant can add two errors. The
// returned case is fit for use only if `errors` did not grow.
IntEnumCase int_enum_case(const toolkit::Variant& variant, toolkit::Errors& errors) {
  IntEnumCase c;
  // The entries dispatch here only when every variant has a discriminant.
  c.value = variant.discriminant ? discriminant_value(*variant.discriminant, errors) : 0;
  // The literal is rebuilt from the value, not copied from the source: `0x10` becomes `16u32` and
  // `7u8` becomes `7u32`. The generated matches are on a `u32`, where a pattern suffixed `u8`
  // would not type-check.
  c.literal = toolkit::make_suffixed_int(c.value, "u32");
  c.doc = docs_from_attrs(variant.attrs);
  const TokenTree& ident = variant.ident;
  // The length is in bytes and includes a leading `r#`; exactly 60 still passes.
  if (ident.text.size() > kMaxIntCaseNameLen) {
    // Published as the empty name, the case would be lost to readers of the
    // spec: refuse it instead.
    errors.push_back(toolkit::error_at(
        ident.span, "enum variant name is too long: " + std::to_string(ident.text.size()) +
                        ", max is " + std::to_string(kMaxIntCaseNameLen)));
  } else {
    // The dereference relies on the check above, so the 60 here, the field's bound and
    // `kMaxIntCaseNameLen` have to change together.
    c.name = *xdr::StringM<60>::try_from(std::string_view(ident.text));
  }
  return c;
}

// The three lists stay parallel: a variant with errors still gets an entry in each, so index i
// means the same variant throughout. The templates pair `$value` with `$V` by that position.
IntEnumCases int_enum_cases(const std::vector<toolkit::Variant>& variants,
                            toolkit::Errors& errors) {
  IntEnumCases out;
  out.cases.reserve(variants.size());
  out.values.reserve(variants.size());
  out.names.reserve(variants.size());
  for (const toolkit::Variant& v : variants) {
    out.cases.push_back(int_enum_case(v, errors));
    out.values.push_back({out.cases.back().literal});
    out.names.push_back({*v.ident});
  }
  return out;
}

TokenStream derive_type_enum_int(const TokenStream& crate_path, const toolkit::Visibility& vis,
                                 const TokenTree& ident,
                                 const std::vector<toolkit::Attribute>& attrs,
                                 const std::vector<toolkit::Variant>& variants, bool spec,
                                 const std::optional<std::string>& lib) {
  toolkit::Errors errors;
  IntEnumCases parts = int_enum_cases(variants, errors);
  // From here on each case has a real value and a name that fits; otherwise the errors are the
  // whole output.
  if (!errors.empty()) return toolkit::to_compile_errors(errors);
  std::vector<xdr::ScSpecUdtEnumCaseV0> cases;
  cases.reserve(parts.cases.size());
  // This empties the docs and names in `parts.cases`, but `parts.values` and `parts.names` are
  // separate lists and stay intact for the template.
  for (IntEnumCase& c : parts.cases) cases.push_back({std::move(c.doc), std::move(c.name), c.value});

  TokenStream out;
  // This assigns to `out` instead of appending, so it must come before the conversions are quoted.
  if (spec) out = enum_spec_tokens(ident, attrs, lib, std::move(cases));
  // Each `$(...)*` group expands once per variant, giving arms such as `1u32 => Self::Low,`; a
  // number with no arm falls to `_` and becomes an error. `assert_copy` turns a missing `Copy`
  // into a Rust compile error, since `*self as u32` reads the enum out of a reference.
  toolkit::quote_into(
      out,
      "const _: () = { fn assert_copy(v: $T) -> impl ::core::marker::Copy { v } };"
      "impl $C::TryFromVal<$C::Env, $C::Val> for $T {"
      "  type Error = $C::ConversionError;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$C::Val) -> ::core::result::Result<Self,"
      "      $C::ConversionError> {"
      "    use $C::TryIntoVal;"
      "    let discriminant: u32 = val.try_into_val(env)?;"
      "    ::core::result::Result::Ok(match discriminant {"
      "      $($value => Self::$V,)*"
      "      _ => ::core::result::Result::Err($C::ConversionError {})?,"
      "    })"
      "  }"
      "}"
      "impl $C::TryFromVal<$C::Env, $T> for $C::Val {"
      "  type Error = $C::ConversionError;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$T) -> ::core::result::Result<Self,"
      "      $C::ConversionError> {"
      "    ::core::result::Result::Ok(match val {"
      "      $($T::$V => $value.into(),)*"
      "    })"
      "  }"
      "}"
      "impl $C::TryFromVal<$C::Env, $C::xdr::ScVal> for $T {"
      "  type Error = $C::xdr::Error;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$C::xdr::ScVal) -> ::core::result::Result<Self,"
      "      $C::xdr::Error> {"
      "    if let $C::xdr::ScVal::U32(discriminant) = val {"
      "      ::core::result::Result::Ok(match *discriminant {"
      "        $($value => Self::$V,)*"
      "        _ => ::core::result::Result::Err($C::xdr::Error::Invalid)?,"
      "      })"
      "    } else {"
      "      ::core::result::Result::Err($C::xdr::Error::Invalid)"
      "    }"
      "  }"
      "}"
      "impl ::core::convert::TryInto<$C::xdr::ScVal> for &$T {"
      "  type Error = $C::xdr::Error;"
      "  #[inline(always)]"
      "  fn try_into(self) -> ::core::result::Result<$C::xdr::ScVal, $C::xdr::Error> {"
      "      ::core::result::Result::Ok((*self as u32).into()) }"
      "}"
      "impl ::core::convert::TryInto<$C::xdr::ScVal> for $T {"
      "  type Error = $C::xdr::Error;"
      "  #[inline(always)]"
      "  fn try_into(self) -> ::core::result::Result<$C::xdr::ScVal, $C::xdr::Error> {"
      "      ::core::result::Result::Ok((self as u32).into()) }"
      "}",
      {{"C", crate_path}, {"T", ident}, {"V", std::move(parts.names)}, {"value", std::move(parts.values)}});
  // This takes the untouched `variants`, as the lists in `parts` have been moved from by now.
  toolkit::append(out, derive_arbitrary_enum_int(crate_path, vis, ident, variants));
  return out;
}

}  // namespace quorvan::macros
