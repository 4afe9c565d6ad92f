/*
 * Turns decoded spec entries into Rust token streams by filling quote templates with identifiers
 * and type tokens made beforehand. The four item generators convert the type name first and return
 * an alias at once when `lib` is not empty, so the fields or cases of an alias are never
 * converted. Otherwise they collect one token list for each repeated template variable and quote
 * the whole item. Field and case types go through the recursive `type_tokens`. A bad name ends the
 * expansion with a panic, so the order of the conversions decides which failure is reported.
 */
#include "spec_codegen/types.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "macros/sdk.hpp"
#include "toolkit/error.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::spec_codegen {

using toolkit::QuoteVars;
using toolkit::TokenStream;
using toolkit::TokenTree;
using xdr::ScSpecType;
using xdr::ScSpecTypeDef;

namespace {

// The crate path of every SDK item that imported code names.
TokenTree sdk() { return toolkit::make_ident(macros::sdk::kCrateName); }

// `quorvan_sdk::{name}`.
TokenStream sdk_type(std::string_view name) {
  TokenStream out{sdk()};
  toolkit::push_punct(out, "::");
  out.push_back(toolkit::make_ident(name));
  return out;
}

// An identifier at the call site from a spec name's text: `r#x` gives the raw
// identifier of `x`; a text that is no identifier panics.
TokenTree name_ident(std::string_view text) { return toolkit::ident_from_text(text); }

// The UTF-8 check comes before the identifier check, so a name holding the byte FF panics with the
// Utf8Error text and not with the message about identifiers.
template <uint32_t N>
TokenTree strict_ident(const xdr::StringM<N>& name) {
  return name_ident(unwrap_text(name.to_utf8_string()));
}

// Invalid bytes become U+FFFD here, so the conversion itself does not fail; `name_ident` then
// refuses the replacement character. The name `A\xFF` thus panics with "is not a valid
// identifier". Using `strict_ident` in its place would change that text.
template <uint32_t N>
TokenTree lossy_ident(const xdr::StringM<N>& name) {
  return name_ident(name.to_utf8_string_lossy());
}

// Declared ahead because `types_tokens` and `type_tokens` call each other.
TokenStream type_tokens(const ScSpecTypeDef& type, int depth);

// The tokens of several types, in order.
std::vector<TokenStream> types_tokens(const xdr::VecM<ScSpecTypeDef, 12>& types, int depth) {
  std::vector<TokenStream> out;
  out.reserve(types.size());
  for (const ScSpecTypeDef& t : types) out.push_back(type_tokens(t, depth));
  return out;
}

TokenStream type_tokens(const ScSpecTypeDef& type, int depth) {
  // A decoded type is bounded by the codec's depth budget; a type built in
  // memory may not be, and the walk must not exhaust the stack on it.
  if (depth > toolkit::kMaxNestingDepth) toolkit::panic(toolkit::kNestingTooDeep);
  // Only types held inside this one get the larger depth. The check above uses `>`, so a type at
  // exactly kMaxNestingDepth is still written and the next level panics.
  const int inner = depth + 1;
  switch (type.discriminant()) {
    case ScSpecType::Val: return sdk_type(macros::sdk::kVal);
    case ScSpecType::Bool: return {toolkit::make_ident("bool")};
    case ScSpecType::Void: return {toolkit::make_group(toolkit::Delimiter::Parenthesis, {})};
    case ScSpecType::Error: return sdk_type(macros::sdk::kError);
    case ScSpecType::U32: return {toolkit::make_ident("u32")};
    case ScSpecType::I32: return {toolkit::make_ident("i32")};
    case ScSpecType::U64: return {toolkit::make_ident("u64")};
    case ScSpecType::I64: return {toolkit::make_ident("i64")};
    case ScSpecType::Timepoint: return sdk_type(macros::sdk::kTimepoint);
    case ScSpecType::Duration: return sdk_type(macros::sdk::kDuration);
    case ScSpecType::U128: return {toolkit::make_ident("u128")};
    case ScSpecType::I128: return {toolkit::make_ident("i128")};
    case ScSpecType::U256: return sdk_type(macros::sdk::kU256);
    case ScSpecType::I256: return sdk_type(macros::sdk::kI256);
    case ScSpecType::Bytes: return sdk_type(macros::sdk::kBytes);
    case ScSpecType::String: return sdk_type(macros::sdk::kString);
    case ScSpecType::Symbol: return sdk_type(macros::sdk::kSymbol);
    case ScSpecType::Address: return sdk_type(macros::sdk::kAddress);
    case ScSpecType::Option: {
      const auto& o = *std::get<ScSpecTypeDef::Option>(type.value);
      // The leading `::` starts the path at the crate `core`, so a user type named `Option` in the
      // same spec cannot take its place.
      return toolkit::quote("::core::option::Option<$inner>",
                            {{"inner", type_tokens(*o.value_type, inner)}});
    }
    case ScSpecType::Result: {
      const auto& r = *std::get<ScSpecTypeDef::Result>(type.value);
      // The ok type first: its failure is the one reported.
      TokenStream ok = type_tokens(*r.ok_type, inner);
      TokenStream error = type_tokens(*r.error_type, inner);
      return toolkit::quote("::core::result::Result<$ok, $error>",
                            {{"ok", std::move(ok)}, {"error", std::move(error)}});
    }
    case ScSpecType::Vec: {
      const auto& v = *std::get<ScSpecTypeDef::Vec>(type.value);
      return toolkit::quote("$C::Vec<$inner>",
                            {{"C", sdk()}, {"inner", type_tokens(*v.element_type, inner)}});
    }
    case ScSpecType::Map: {
      const auto& m = *std::get<ScSpecTypeDef::Map>(type.value);
      // Key and value are converted in separate statements, key first. If the key's name is the
      // byte FF and the value's is `1`, the key's UTF-8 panic is the one reported.
      TokenStream key = type_tokens(*m.key_type, inner);
      TokenStream value = type_tokens(*m.value_type, inner);
      return toolkit::quote("$C::Map<$key, $value>",
                            {{"C", sdk()}, {"key", std::move(key)}, {"value", std::move(value)}});
    }
    case ScSpecType::Tuple: {
      const auto& t = *std::get<ScSpecTypeDef::Tuple>(type.value);
      // Every element, the last one too, is followed by a comma.
      return toolkit::quote("($($e,)*)", {{"e", types_tokens(t.value_types, inner)}});
    }
    case ScSpecType::BytesN: {
      const auto& b = std::get<ScSpecTypeDef::BytesN>(type.value);
      // Without a suffix the literal takes the type of the const parameter: 32 gives `BytesN<32>`,
      // not `BytesN<32u32>`.
      return toolkit::quote("$C::BytesN<$n>",
                            {{"C", sdk()}, {"n", toolkit::make_unsuffixed_int(b.n)}});
    }
    case ScSpecType::Udt: return {strict_ident(std::get<ScSpecTypeDef::Udt>(type.value).name)};
  }
  // Every member is handled above; the variant holds no other alternative.
  toolkit::panic("spec type without a member");
}

// Whether `text` reads as an unsigned 64-bit decimal number: one or more
// ASCII digits after at most one `+`, with a value below 2^64.
bool is_u64_number(std::string_view text) {
  // Skips one leading `+`. For an empty text `i` is 0 and for a lone `+` it is 1; both equal the
  // size, so the next line refuses them for having no digit.
  std::size_t i = text.empty() || text[0] != '+' ? 0 : 1;
  if (i == text.size()) return false;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    auto d = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. At the last digit of 18446744073709551615, `value` is
    // 1844674407370955161 and the limit is (UINT64_MAX - 5) / 10, the same number, so it passes;
    // with a last digit of 6 the limit is one lower and the text is refused.
    if (value > (UINT64_MAX - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

// `type T = ::lib::T;` under the given visibility tokens.
TokenStream alias(std::string_view vis, const TokenTree& name, const TokenTree& lib) {
  // An empty `vis` becomes an empty stream, so `$vis` leaves nothing in the output; making an
  // identifier of the empty text would be wrong there.
  return toolkit::quote(
      "$vis type $T = ::$lib::$T;",
      {{"vis", vis.empty() ? TokenStream{} : TokenStream{toolkit::make_ident(vis)}},
       {"T", name},
       {"lib", lib}});
}

// An integer or error enum under the attribute `quorvan_sdk::{attr}`; both
// have the same case records.
template <class Entry>
TokenStream int_enum(const Entry& entry, std::string_view attr) {
  TokenTree name = strict_ident(entry.name);
  if (!entry.lib.empty()) return alias("pub", name, lossy_ident(entry.lib));
  std::vector<TokenStream> cases;
  std::vector<TokenStream> values;
  cases.reserve(entry.cases.size());
  values.reserve(entry.cases.size());
  // Both lists grow by one element per case, since the template pairs a name with its value by
  // position. Order and duplicates stay as in the spec.
  for (const auto& c : entry.cases) {
    cases.push_back({strict_ident(c.name)});
    values.push_back({toolkit::make_unsuffixed_int(c.value)});
  }
  return toolkit::quote(
      "#[$C::$attr(export = false)]"
      "#[derive(::core::fmt::Debug, ::core::marker::Copy, ::core::clone::Clone, ::core::cmp::Eq,"
      "    ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]"
      "pub enum $T { $($case = $value,)* }",
      {{"C", sdk()},
       {"attr", toolkit::make_ident(attr)},
       {"T", std::move(name)},
       {"case", std::move(cases)},
       {"value", std::move(values)}});
}

}  // namespace

std::string unwrap_text(xdr::Result<std::string> text) {
  if (!text.ok()) {
    toolkit::panic("called `Result::unwrap()` on an `Err` value: " +
                   xdr::debug_string(text.error()));
  }
  return std::move(*text);
}

TokenStream generate_type_ident(const ScSpecTypeDef& type) { return type_tokens(type, 0); }

TokenStream generate_struct(const xdr::ScSpecUdtStructV0& entry) {
  TokenTree name = strict_ident(entry.name);
  if (!entry.lib.empty()) return alias("", name, strict_ident(entry.lib));

  // Fields that all carry numbers as names make a tuple struct, in spec
  // order whatever the numbers; so does a struct without fields.
  bool tuple = true;
  // Stops at the first name that is no number, so later names are not converted yet. A name before
  // that point which is not UTF-8 already panics here.
  for (const auto& f : entry.fields) {
    if (!is_u64_number(unwrap_text(f.name.to_utf8_string()))) {
      tuple = false;
      break;
    }
  }

  // `name` is moved into `vars` and must not be used below. Both layouts share `C` and `T` and
  // append their own lists.
  QuoteVars vars{{"C", sdk()}, {"T", std::move(name)}};
  std::vector<TokenStream> types;
  types.reserve(entry.fields.size());
  if (tuple) {
    // The numbers used as field names are dropped; only the position in the spec decides the
    // position in the tuple.
    for (const auto& f : entry.fields) types.push_back(type_tokens(f.type_, 0));
    vars.emplace_back("ty", std::move(types));
    return toolkit::quote(
        "#[$C::contracttype(export = false)]"
        "#[derive(::core::fmt::Debug, ::core::clone::Clone, ::core::cmp::Eq,"
        "    ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]"
        "pub struct $T($(pub $ty),*);",
        vars);
  }
  std::vector<TokenStream> fields;
  fields.reserve(entry.fields.size());
  // Each field converts its name before its type, and a field is finished before the next one
  // starts, so the first bad part in spec order is reported.
  for (const auto& f : entry.fields) {
    fields.push_back({strict_ident(f.name)});
    types.push_back(type_tokens(f.type_, 0));
  }
  vars.emplace_back("field", std::move(fields));
  vars.emplace_back("ty", std::move(types));
  return toolkit::quote(
      "#[$C::contracttype(export = false)]"
      "#[derive(::core::fmt::Debug, ::core::clone::Clone, ::core::cmp::Eq,"
      "    ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]"
      "pub struct $T { $(pub $field: $ty,)* }",
      vars);
}

TokenStream generate_union(const xdr::ScSpecUdtUnionV0& entry) {
  TokenTree name = strict_ident(entry.name);
  if (!entry.lib.empty()) return alias("pub", name, lossy_ident(entry.lib));

  std::vector<TokenStream> cases;
  cases.reserve(entry.cases.size());
  for (const auto& c : entry.cases) {
    // A void case adds only its bare name, and the comma comes from the enum template.
    if (const auto* v = std::get_if<xdr::ScSpecUdtUnionCaseV0::VoidV0>(&c.value)) {
      cases.push_back({lossy_ident(v->name)});
      continue;
    }
    const auto& t = std::get<xdr::ScSpecUdtUnionCaseV0::TupleV0>(c.value);
    TokenTree case_name = lossy_ident(t.name);
    // An empty type list still gives `B()`, a tuple case without elements, which Rust keeps apart
    // from the unit case `B`.
    cases.push_back(toolkit::quote(
        "$case($($ty),*)", {{"case", std::move(case_name)}, {"ty", types_tokens(t.type_, 0)}}));
  }
  return toolkit::quote(
      "#[$C::contracttype(export = false)]"
      "#[derive(::core::fmt::Debug, ::core::clone::Clone, ::core::cmp::Eq,"
      "    ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]"
      "pub enum $T { $($case,)* }",
      {{"C", sdk()}, {"T", std::move(name)}, {"case", std::move(cases)}});
}

TokenStream generate_enum(const xdr::ScSpecUdtEnumV0& entry) {
  return int_enum(entry, macros::sdk::kMacroContracttype);
}

TokenStream generate_error_enum(const xdr::ScSpecUdtErrorEnumV0& entry) {
  return int_enum(entry, macros::sdk::kMacroContracterror);
}

}  // namespace quorvan::spec_codegen
