// Union enums: an enum whose variants carry no discriminant becomes a union
// of cases. Both value forms are a vector whose first element is the case
// name as a symbol, followed by the variant's field values in order.
#include <string>
#include <utility>
#include <vector>

#include "macros/arbitrary.hpp"
#include "macros/derive_type.hpp"
#include "macros/doc.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

namespace {

using toolkit::quote;
using toolkit::TokenStream;
using toolkit::TokenTree;

// Case names travel as symbols, whose XDR form holds at most 32 bytes.
constexpr std::size_t kMaxCaseNameLen = 32;

// What one variant contributes: its spec case and the arms of the four
// conversion matches.
struct CaseParts {
  xdr::ScSpecUdtUnionCaseV0 spec;
  TokenTree name;  // the case name as a string literal
  // Three of these arms give the bare value, as the template wraps their match in `Ok`; a
  // `host_encode` arm has to give a whole `Result`. None ends in a comma, which the template adds.
  TokenStream host_decode;
  TokenStream host_encode;
  TokenStream xdr_decode;
  TokenStream xdr_encode;
};

// What every variant's arms refer to.
struct CaseInput {
  // The members that are references borrow from the variant and the caller's arguments, so the
  // struct must not outlive the call that builds it.
  const TokenStream& crate_path;
  const TokenTree& type_ident;
  TokenTree position;  // the declaration position, unsuffixed
  TokenTree name;      // the name text as a string literal
  const std::string& name_text;
  const TokenTree& variant_ident;
  const std::vector<toolkit::Attribute>& attrs;
};

// Returns an empty name for a text over 60 bytes. That never reaches the output: `map_variant` has
// recorded an error for anything over 32 bytes before this is called.
xdr::StringM<60> case_name(const std::string& text) {
  auto name = xdr::StringM<60>::try_from(std::string_view(text));
  return name ? std::move(*name) : xdr::StringM<60>();
}

// A unit variant: a vector holding only the case symbol.
CaseParts map_empty_variant(const CaseInput& in) {
  const toolkit::QuoteVars vars = {
      {"C", in.crate_path}, {"T", in.type_ident}, {"V", in.variant_ident},
      {"i", in.position},   {"name", in.name},
  };
  CaseParts parts;
  parts.spec.value =
      xdr::ScSpecUdtUnionCaseVoidV0{docs_from_attrs(in.attrs), case_name(in.name_text)};
  parts.name = in.name;
  // The template has already taken the case symbol off the iterator, so whatever is left is
  // surplus: for a unit variant `A`, a vector of the symbol `A` and one more value is rejected.
  parts.host_decode = quote(
      "$i => {"
      "  if iter.len() > 0 { return ::core::result::Result::Err($C::ConversionError); }"
      "  Self::$V"
      "}",
      vars);
  // The comma in `(x,)` makes a one-element tuple, and so a vector with just the symbol; plain
  // parentheses would be no tuple at all.
  parts.host_encode = quote(
      "$T::$V => {"
      "  let tup: ($C::Val,) = ($C::Symbol::try_from_val(env, &$name)?.to_val(),);"
      "  tup.try_into_val(env).map_err(::core::convert::Into::into)"
      "}",
      vars);
  parts.xdr_decode = quote(
      "$name => {"
      "  if iter.len() > 0 { return ::core::result::Result::Err($C::xdr::Error::Invalid); }"
      "  Self::$V"
      "}",
      vars);
  parts.xdr_encode = quote(
      "$T::$V => {"
      "  let symbol = $C::xdr::ScSymbol(::core::convert::TryInto::try_into($name).map_err(|_|"
      "      $C::xdr::Error::Invalid)?);"
      "  let val = $C::xdr::ScVal::Symbol(symbol);"
      "  ::core::convert::TryInto::try_into((val,)).map_err(|_| $C::xdr::Error::Invalid)?"
      "}",
      vars);
  return parts;
}

// A tuple variant (and, for its checks, a named one): the case symbol, then
// one value per field. Field types that do not map, and more fields than a
// case holds, add their errors.
CaseParts map_tuple_variant(const CaseInput& in, const toolkit::Fields& fields,
                            toolkit::Errors& errors) {
  std::vector<xdr::ScSpecTypeDef> types;
  types.reserve(fields.fields.size());
  for (const toolkit::Field& f : fields.fields) types.push_back(map_member_type(f.ty, errors));
  // `types` is moved from here, so the count below comes from `fields`. Twelve values fit; with
  // thirteen `bounded` is empty and the error covers the variant's whole field list.
  auto bounded = xdr::VecM<xdr::ScSpecTypeDef, 12>::try_from(std::move(types));
  if (!bounded) {
    errors.push_back(toolkit::error_over(
        fields.first(), fields.last(),
        "enum variant name " + in.name_text + " has too many tuple values, max " +
            std::to_string(xdr::VecM<xdr::ScSpecTypeDef, 12>::max_len()) + " supported"));
  }

  const std::size_t n = fields.fields.size();
  std::vector<TokenStream> values, rvs;
  // Each value's conversions, at the place of its type as written.
  std::vector<TokenStream> next_vals, to_vals, from_rvs;
  values.reserve(n);
  rvs.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Numbered bindings, as tuple fields have no names: two fields give `value0`, `value1` and
    // `rv0`, `rv1`.
    values.push_back({toolkit::make_ident("value" + std::to_string(k))});
    rvs.push_back({toolkit::make_ident("rv" + std::to_string(k))});
    const toolkit::QuoteVars at_vars = {
        {"C", in.crate_path}, {"value", values.back()}, {"rv", rvs.back()}};
    // With this position, a compiler message about a missing conversion points at the field's type
    // and not at the derive as a whole.
    const toolkit::SpanId at = toolkit::located_at(fields.fields[k].ty.first());
    // The first `?` handles a vector that ends too early, the second an element that the iterator
    // itself failed to read, the third the conversion to the field's type.
    next_vals.push_back(
        quote("iter.next().ok_or($C::ConversionError)??.try_into_val(env)?", at_vars, at));
    // Unlike the `next_vals` entries, these and the `from_rvs` ones end in a comma, so the arms
    // below repeat them with no comma of their own. Adding one there would put two commas in a
    // row.
    to_vals.push_back(quote("$value.try_into_val(env)?,", at_vars, at));
    from_rvs.push_back(
        quote("$rv.try_into_val(env).map_err(|_| $C::xdr::Error::Invalid)?,", at_vars, at));
  }
  // One `Val` per field spells out the tuple type, so that each `try_into_val` knows its target;
  // with two fields the type is `(Val, Val, Val,)`, the symbol first.
  const std::vector<TokenStream> val_types(n, quote("$C::Val", {{"C", in.crate_path}}));

  const toolkit::QuoteVars vars = {
      {"C", in.crate_path},
      {"T", in.type_ident},
      {"V", in.variant_ident},
      {"i", in.position},
      {"name", in.name},
      {"n", toolkit::make_suffixed_int(n, "usize")},
      {"value", values},
      {"rv", std::move(rvs)},
      {"next_val", std::move(next_vals)},
      {"to_val", std::move(to_vals)},
      {"from_rv", std::move(from_rvs)},
      {"val_ty", val_types},
  };
  CaseParts parts;
  // The fallback to an empty type list happens only when the field count error is already
  // recorded, so no shortened spec is emitted.
  parts.spec.value = xdr::ScSpecUdtUnionCaseTupleV0{
      docs_from_attrs(in.attrs), case_name(in.name_text),
      bounded ? std::move(*bounded) : xdr::VecM<xdr::ScSpecTypeDef, 12>()};
  parts.name = in.name;
  // A wrong length fails in both directions: with two fields, three remaining values trip the
  // length check, and a single one passes it but runs out at the second `next()`.
  parts.host_decode = quote(
      "$i => {"
      "  if iter.len() > $n { return ::core::result::Result::Err($C::ConversionError); }"
      "  Self::$V($($next_val,)*)"
      "}",
      vars);
  parts.host_encode = quote(
      "$T::$V($(ref $value,)*) => {"
      "  let tup: ($C::Val, $($val_ty,)*) ="
      "      ($C::Symbol::try_from_val(env, &$name)?.to_val(), $($to_val)*);"
      "  tup.try_into_val(env).map_err(::core::convert::Into::into)"
      "}",
      vars);
  // Works in two passes: each XDR value is first turned into a host `Val`, and only when all of
  // them are there are the field types built from those.
  parts.xdr_decode = quote(
      "$name => {"
      "  if iter.len() > $n { return ::core::result::Result::Err($C::xdr::Error::Invalid); }"
      "  $(let $rv: $C::Val = iter.next().ok_or($C::xdr::Error::Invalid)?"
      "      .try_into_val(env).map_err(|_| $C::xdr::Error::Invalid)?;)*"
      "  Self::$V($($from_rv)*)"
      "}",
      vars);
  // The XDR form converts the case's values as one tuple: a value with no
  // conversion fails that one call, which then stands at the case's name.
  const toolkit::QuoteVars tuple_vars = {
      {"C", in.crate_path}, {"name", in.name}, {"value", values}};
  // The inner quote yields the tuple conversion at the variant's position, and the outer one drops
  // it into the arm. A variant `B(u32)` gives a tuple of the symbol `B` and `value0`.
  parts.xdr_encode = quote(
      "$T::$V($($value,)*) => $tuple.map_err(|_| $C::xdr::Error::Invalid)?",
      {{"C", in.crate_path},
       {"T", in.type_ident},
       {"V", in.variant_ident},
       {"value", values},
       {"tuple", quote("::core::convert::TryInto::try_into(($C::xdr::ScSymbol("
                       "    ::core::convert::TryInto::try_into($name)"
                       "        .map_err(|_| $C::xdr::Error::Invalid)?),"
                       "    $($value,)*))",
                       tuple_vars, toolkit::located_at(in.variant_ident.span))}});
  return parts;
}

// The checks of one variant, in the order name, shape, then (inside the
// mapping) field types and field count; then its parts.
CaseParts map_variant(const TokenStream& crate_path, const TokenTree& type_ident, std::size_t i,
                      const toolkit::Variant& v, toolkit::Errors& errors) {
  const TokenTree& vident = v.ident;
  const std::string& text = vident.text;
  // Counts bytes: 32 pass and 33 are an error. The checks only record, so a long name with bad
  // fields reports both.
  if (text.size() > kMaxCaseNameLen) {
    errors.push_back(toolkit::error_at(
        vident.span, "enum field name is too long: " + std::to_string(text.size()) + ", max is " +
                         std::to_string(kMaxCaseNameLen)));
  }
  const toolkit::Fields& fields = v.fields;
  // Named fields are still sent through the tuple mapping below, to get their type errors too; the
  // arms made from them are discarded along with everything else.
  if (fields.kind == toolkit::FieldsKind::Named) {
    errors.push_back(toolkit::error_over(fields.first(), fields.last(),
                                         "enum variant " + text + " has unsupported named fields"));
  } else if (fields.kind == toolkit::FieldsKind::Unnamed && fields.fields.empty()) {
    // `A` without parentheses is the accepted way to write a case with no values; `A()` is
    // refused.
    errors.push_back(toolkit::error_over(
        fields.first(), fields.last(), "enum variant " + text + " is unsupported 0-element tuple"));
  }
  CaseInput in{crate_path,
               type_ident,
               toolkit::make_unsuffixed_int(i),
               toolkit::make_str_literal(text),
               text,
               vident,
               v.attrs};
  if (fields.kind == toolkit::FieldsKind::Unit) return map_empty_variant(in);
  return map_tuple_variant(in, fields, errors);
}

}  // namespace

// Each variant is mapped once into its parts, which are collected in one list per kind and then
// poured into a single template. It gives conversions from and to the host value, from `ScVec` and
// `ScVal`, and from a reference to the type into `ScVec`. An error in whichever variant means that
// only errors are returned.
TokenStream derive_type_enum(const TokenStream& crate_path, const toolkit::Visibility& vis,
                             const TokenTree& ident, const std::vector<toolkit::Attribute>& attrs,
                             const std::vector<toolkit::Variant>& variants, bool spec,
                             const std::optional<std::string>& lib) {
  toolkit::Errors errors;
  if (variants.empty()) {
    errors.push_back(toolkit::error_at(ident.span, "enum " + ident.text + " must have variants"));
  }
  std::vector<xdr::ScSpecUdtUnionCaseV0> cases;
  // The lists run in declaration order, and this must stay so: the index of a name in `CASES`
  // selects the host arm with the same number.
  std::vector<TokenStream> names, host_decode, host_encode, xdr_decode, xdr_encode;
  cases.reserve(variants.size());
  for (std::size_t i = 0; i < variants.size(); ++i) {
    CaseParts p = map_variant(crate_path, ident, i, variants[i], errors);
    cases.push_back(std::move(p.spec));
    names.push_back({std::move(p.name)});
    host_decode.push_back(std::move(p.host_decode));
    host_encode.push_back(std::move(p.host_encode));
    xdr_decode.push_back(std::move(p.xdr_decode));
    xdr_encode.push_back(std::move(p.xdr_encode));
  }
  if (!errors.empty()) return toolkit::to_compile_errors(errors);

  TokenStream out;
  if (spec) out = union_spec_tokens(ident, attrs, lib, std::move(cases));
  // For `enum E { A, B(u32) }` the host side has `CASES` as `["A", "B"]`; a vector of the symbol
  // `B` and 5 finds index 1, takes arm `1` and gives `B(5)`. The XDR side has no index and matches
  // the text `"B"` directly. A missing first element, an unknown name, and an `ScVal` that is not
  // a filled `Vec` end in an error.
  toolkit::quote_into(
      out,
      "impl $C::TryFromVal<$C::Env, $C::Val> for $T {"
      "  type Error = $C::ConversionError;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$C::Val) -> ::core::result::Result<Self,"
      "      $C::ConversionError> {"
      "    use $C::{EnvBase, TryIntoVal, TryFromVal};"
      "    const CASES: &'static [&'static str] = &[$($name),*];"
      "    let vec: $C::Vec<$C::Val> = val.try_into_val(env)?;"
      "    let mut iter = vec.try_iter();"
      "    let discriminant: $C::Symbol = iter.next().ok_or($C::ConversionError)??"
      "        .try_into_val(env).map_err(|_| $C::ConversionError)?;"
      "    ::core::result::Result::Ok(match"
      "        u32::from(env.symbol_index_in_strs(discriminant.to_symbol_val(), CASES)?)"
      "        as usize {"
      "      $($host_decode,)*"
      "      _ => ::core::result::Result::Err($C::ConversionError {})?,"
      "    })"
      "  }"
      "}"
      "impl $C::TryFromVal<$C::Env, $T> for $C::Val {"
      "  type Error = $C::ConversionError;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$T) -> ::core::result::Result<Self,"
      "      $C::ConversionError> {"
      "    use $C::{TryIntoVal, TryFromVal};"
      "    match val {"
      "      $($host_encode,)*"
      "    }"
      "  }"
      "}"
      "impl $C::TryFromVal<$C::Env, $C::xdr::ScVec> for $T {"
      "  type Error = $C::xdr::Error;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$C::xdr::ScVec) -> ::core::result::Result<Self,"
      "      $C::xdr::Error> {"
      "    use $C::xdr::Validate;"
      "    use $C::TryIntoVal;"
      "    let vec = val;"
      "    let mut iter = vec.iter();"
      "    let discriminant: $C::xdr::ScSymbol = ::core::convert::TryInto::try_into("
      "        iter.next().ok_or($C::xdr::Error::Invalid)?.clone())"
      "        .map_err(|_| $C::xdr::Error::Invalid)?;"
      "    let discriminant_name: &str = &discriminant.to_utf8_string()?;"
      "    ::core::result::Result::Ok(match discriminant_name {"
      "      $($xdr_decode,)*"
      "      _ => ::core::result::Result::Err($C::xdr::Error::Invalid)?,"
      "    })"
      "  }"
      "}"
      "impl $C::TryFromVal<$C::Env, $C::xdr::ScVal> for $T {"
      "  type Error = $C::xdr::Error;"
      "  #[inline(always)]"
      "  fn try_from_val(env: &$C::Env, val: &$C::xdr::ScVal) -> ::core::result::Result<Self,"
      "      $C::xdr::Error> {"
      "    if let $C::xdr::ScVal::Vec(::core::option::Option::Some(vec)) = val {"
      "      <_ as $C::TryFromVal<_, _>>::try_from_val(env, vec)"
      "    } else {"
      "      ::core::result::Result::Err($C::xdr::Error::Invalid)"
      "    }"
      "  }"
      "}"
      "impl ::core::convert::TryFrom<&$T> for $C::xdr::ScVec {"
      "  type Error = $C::xdr::Error;"
      "  #[inline(always)]"
      "  fn try_from(val: &$T) -> ::core::result::Result<Self, $C::xdr::Error> {"
      "    extern crate alloc;"
      "    ::core::result::Result::Ok(match val {"
      "      $($xdr_encode,)*"
      "    })"
      "  }"
      "}",
      {
          {"C", crate_path},
          {"T", ident},
          {"name", std::move(names)},
          {"host_decode", std::move(host_decode)},
          {"host_encode", std::move(host_encode)},
          {"xdr_decode", std::move(xdr_decode)},
          {"xdr_encode", std::move(xdr_encode)},
      });
  append_xdr_forwarding(out, crate_path, ident, "Vec");
  // Works from the variants as declared and not from the mapped parts; it is the one use of `vis`
  // here.
  toolkit::append(out, derive_arbitrary_enum(crate_path, vis, ident, variants));
  return out;
}

}  // namespace quorvan::macros
