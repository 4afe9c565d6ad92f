/*
 * Builds the spec record of a user-defined type, encodes it as XDR and wraps the bytes in a
 * static, and holds helpers for the type derivations. Each `*_spec_tokens` function takes the same
 * path: `header` converts the shared members, `make_record` adds the fields or cases, `encode`
 * serializes the entry and `spec_tokens` writes the Rust items. Failures take two routes. Types
 * that cannot be mapped are collected as errors for the caller to report, while a value over its
 * bound or a failed encoding panics at once.
 */
#include "macros/derive_type.hpp"

#include "macros/doc.hpp"
#include "macros/map_type.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;
using toolkit::TokenTree;

// The budget of every encoding the library makes.
constexpr xdr::Limits kTypeSpecLimits{500, 16777216};

// The members every type record starts with, converted in the order lib,
// name (the doc string cannot fail).
struct Header {
  // Member order here does not set the conversion order; the statements in `header` do.
  xdr::StringM<1024> doc;
  xdr::StringM<80> lib;
  xdr::StringM<60> name;
};

// The order decides which failure is seen when several apply: with both a library name over 80 and
// a type name over 60, the panic is about the library name. An absent library becomes an empty
// string, as the record has no way to leave it out.
Header header(const TokenTree& ident, const std::vector<toolkit::Attribute>& attrs,
              const std::optional<std::string>& lib) {
  Header h;
  h.doc = docs_from_attrs(attrs);
  h.lib = unwrap(xdr::StringM<80>::try_from(std::string_view(lib ? *lib : std::string())));
  h.name = unwrap(xdr::StringM<60>::try_from(std::string_view(ident.text)));
  return h;
}

// `Record` is named by the caller and `Member` is deduced from the vector. The header arrives
// already converted, so its bounds are checked before the number of members.
template <class Record, class Member>
Record make_record(Header h, std::vector<Member> members) {
  Record r;
  r.doc = std::move(h.doc);
  r.lib = std::move(h.lib);
  r.name = std::move(h.name);
  // Records for structs keep their members in `fields`, the union and enum records in `cases`. The
  // test is made at compile time, so the branch naming the absent member is never instantiated.
  if constexpr (requires { r.fields; }) {
    r.fields = unwrap(decltype(r.fields)::try_from(std::move(members)));
  } else {
    r.cases = unwrap(decltype(r.cases)::try_from(std::move(members)));
  }
  return r;
}

TokenStream encode(const TokenTree& ident, const xdr::ScSpecEntry& entry) {
  // The whole `ScSpecEntry` is encoded, not the bare record, so the bytes also tell a reader which
  // kind of entry follows.
  std::vector<std::uint8_t> bytes = unwrap(xdr::to_xdr(entry, kTypeSpecLimits));
  return spec_tokens(ident, bytes);
}

}  // namespace

// The default definition returned on failure is only there to let the caller carry on with its
// next member. A caller must look at `errors` before it uses any result.
xdr::ScSpecTypeDef map_member_type(const toolkit::Type& type, toolkit::Errors& errors) {
  auto mapped = map_type(type, false);
  if (!mapped) {
    for (auto& e : mapped.errors()) errors.push_back(std::move(e));
    return xdr::ScSpecTypeDef();
  }
  return std::move(*mapped);
}

// `Config` gives `__SPEC_XDR_TYPE_CONFIG`.
std::string spec_static_name(std::string_view type_name) {
  return "__SPEC_XDR_TYPE_" + toolkit::to_upper(type_name);
}

TokenStream spec_tokens(const TokenTree& ident, std::span<const std::uint8_t> bytes) {
  // The view takes its length from the span, so zero bytes inside the encoding are kept.
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // `$len` stands in both the static and the function and must equal the literal's byte count,
  // since `*$bytes` copies out an array of exactly that size. `spec_xdr` is a `const fn` because a
  // static's initializer has to be evaluated at compile time. The section is set for wasm targets
  // only.
  return toolkit::quote(
      "#[allow(missing_docs)]"
      "#[cfg_attr(target_family = $wasm, link_section = $section)]"
      "pub static $spec: [u8; $len] = $T::spec_xdr();"
      "impl $T { #[allow(missing_docs)] pub const fn spec_xdr() -> [u8; $len] { *$bytes } }",
      {
          {"wasm", toolkit::make_str_literal("wasm")},
          {"section", toolkit::make_str_literal("contractspecv0")},
          {"spec", toolkit::ident_from_text(spec_static_name(ident.text))},
          {"len", toolkit::make_suffixed_int(bytes.size(), "usize")},
          {"bytes", toolkit::make_byte_str_literal(data)},
          {"T", ident},
      });
}

// Adds the three conversions that follow from `TryFrom<&T>` for the XDR container, which the
// caller has to generate itself. For `kind` "Vec" that container is `ScVec`, and the ScVal impl
// wraps it as `ScVal::Vec(Some(...))`. The by-value forms borrow their argument and call the
// by-reference ones.
void append_xdr_forwarding(TokenStream& out, const TokenStream& crate_path, const TokenTree& ident,
                           std::string_view kind) {
  toolkit::quote_into(out, R"(
impl ::core::convert::TryFrom<$T> for $C::xdr::$Sc {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from(val: $T) -> ::core::result::Result<Self, $C::xdr::Error> {
        ::core::convert::TryInto::try_into(&val)
    }
}
impl ::core::convert::TryFrom<&$T> for $C::xdr::ScVal {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from(val: &$T) -> ::core::result::Result<Self, $C::xdr::Error> {
        ::core::result::Result::Ok($C::xdr::ScVal::$kind(::core::option::Option::Some(
            ::core::convert::TryInto::try_into(val)?)))
    }
}
impl ::core::convert::TryFrom<$T> for $C::xdr::ScVal {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from(val: $T) -> ::core::result::Result<Self, $C::xdr::Error> {
        ::core::convert::TryInto::try_into(&val)
    }
}
)",
                      {
                          {"C", crate_path},
                          {"T", ident},
                          {"Sc", toolkit::make_ident("Sc" + std::string(kind))},
                          {"kind", toolkit::make_ident(kind)},
                      });
}

void unwrap_panic(const xdr::Error& e) {
  // Worded like the panic of Rust's own `Result::unwrap`, with the error in debug form.
  toolkit::panic("called `Result::unwrap()` on an `Err` value: " + xdr::debug_string(e));
}

TokenStream struct_spec_tokens(const TokenTree& ident, const std::vector<toolkit::Attribute>& attrs,
                               const std::optional<std::string>& lib,
                               std::vector<xdr::ScSpecUdtStructFieldV0> fields) {
  // `fields` is consumed, and its order becomes the order in the published record.
  auto record = make_record<xdr::ScSpecUdtStructV0>(header(ident, attrs, lib), std::move(fields));
  return encode(ident, xdr::ScSpecEntry{std::move(record)});
}

TokenStream union_spec_tokens(const TokenTree& ident, const std::vector<toolkit::Attribute>& attrs,
                              const std::optional<std::string>& lib,
                              std::vector<xdr::ScSpecUdtUnionCaseV0> cases) {
  auto record = make_record<xdr::ScSpecUdtUnionV0>(header(ident, attrs, lib), std::move(cases));
  return encode(ident, xdr::ScSpecEntry{std::move(record)});
}

TokenStream enum_spec_tokens(const TokenTree& ident, const std::vector<toolkit::Attribute>& attrs,
                             const std::optional<std::string>& lib,
                             std::vector<xdr::ScSpecUdtEnumCaseV0> cases) {
  auto record = make_record<xdr::ScSpecUdtEnumV0>(header(ident, attrs, lib), std::move(cases));
  return encode(ident, xdr::ScSpecEntry{std::move(record)});
}

TokenStream error_enum_spec_tokens(const TokenTree& ident,
                                   const std::vector<toolkit::Attribute>& attrs,
                                   const std::optional<std::string>& lib,
                                   std::vector<xdr::ScSpecUdtErrorEnumCaseV0> cases) {
  auto record = make_record<xdr::ScSpecUdtErrorEnumV0>(header(ident, attrs, lib), std::move(cases));
  return encode(ident, xdr::ScSpecEntry{std::move(record)});
}

}  // namespace quorvan::macros
