// The contract type derivations and the frame they share.
//
// Every derivation runs the same frame: a step per member (field or variant)
// appends its checks' errors to one error list and always returns its
// pieces; when the list is not empty the derivation returns
// `toolkit::to_compile_errors(errors)` and nothing else. Otherwise it emits,
// in order, the spec tokens (exported types only, `*_spec_tokens` below),
// its conversions and, for all but the error enum, the fuzzing prototype
// (macros/arbitrary.hpp).
//
// Arguments, in the order the entries pass them:
//   crate_path  the tokens of the path that names the SDK crate (`{C}`)
//   vis         the item's visibility, handed on to the fuzzing prototype
//   ident       the type's identifier (`{T}`), written bare (no generics)
//   attrs       the item's attributes, read for its doc string only
//   members     the fields or variants in declaration order
//   spec        whether the type is exported (spec entry and static)
//   lib         the name of the crate that defines the type, if given
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"
#include "xdr/spec.hpp"

namespace quorvan::macros {

// ---------------------------------------------------------------------------
// The derivations, one file each.

// A struct with named fields, written with braces (possibly empty):
// travels as a map keyed by the field names. macros/derive_struct.cpp.
toolkit::TokenStream derive_type_struct(const toolkit::TokenStream& crate_path,
                                        const toolkit::Visibility& vis,
                                        const toolkit::TokenTree& ident,
                                        const std::vector<toolkit::Attribute>& attrs,
                                        const std::vector<toolkit::Field>& fields, bool spec,
                                        const std::optional<std::string>& lib);

// A struct with positional fields, written with parentheses (possibly
// empty): travels as a vector. macros/derive_struct_tuple.cpp.
toolkit::TokenStream derive_type_struct_tuple(const toolkit::TokenStream& crate_path,
                                              const toolkit::Visibility& vis,
                                              const toolkit::TokenTree& ident,
                                              const std::vector<toolkit::Attribute>& attrs,
                                              const std::vector<toolkit::Field>& fields, bool spec,
                                              const std::optional<std::string>& lib);

// An enum none of whose variants has a discriminant (no variants
// included): a union of unit and tuple cases. macros/derive_enum.cpp.
toolkit::TokenStream derive_type_enum(const toolkit::TokenStream& crate_path,
                                      const toolkit::Visibility& vis,
                                      const toolkit::TokenTree& ident,
                                      const std::vector<toolkit::Attribute>& attrs,
                                      const std::vector<toolkit::Variant>& variants, bool spec,
                                      const std::optional<std::string>& lib);

// An enum every variant of which has a discriminant, under `contracttype`:
// an integer enum. macros/derive_enum_int.cpp.
toolkit::TokenStream derive_type_enum_int(const toolkit::TokenStream& crate_path,
                                          const toolkit::Visibility& vis,
                                          const toolkit::TokenTree& ident,
                                          const std::vector<toolkit::Attribute>& attrs,
                                          const std::vector<toolkit::Variant>& variants, bool spec,
                                          const std::optional<std::string>& lib);

// An enum every variant of which has a discriminant (no variants included),
// under `contracterror`: an error enum. Takes no visibility and gets no
// fuzzing prototype. macros/derive_error_enum_int.cpp.
toolkit::TokenStream derive_type_error_enum_int(const toolkit::TokenStream& crate_path,
                                                const toolkit::TokenTree& ident,
                                                const std::vector<toolkit::Attribute>& attrs,
                                                const std::vector<toolkit::Variant>& variants,
                                                bool spec, const std::optional<std::string>& lib);

// ---------------------------------------------------------------------------
// The frame (macros/derive_type.cpp).

// The spec type of a member's type, `Hash<N>` not admitted. A type that the
// mapper rejects appends the mapper's error to `errors` and gives the
// placeholder `Val` (which never reaches the output).
xdr::ScSpecTypeDef map_member_type(const toolkit::Type& type, toolkit::Errors& errors);

// The spec tokens of an exported type, from its members' spec records:
//   #[cfg_attr(target_family = "wasm", link_section = "contractspecv0")]
//   pub static __SPEC_XDR_TYPE_{T upper}: [u8; {len}usize] = {T}::spec_xdr();
//   impl {T} { pub const fn spec_xdr() -> [u8; {len}usize] { *b"..." } }
// The record gets `doc` from `attrs`, `lib` (empty when none) and the type's
// name (`r#` kept). A value over its bound stops the expansion with the
// unwrap panic (`unwrap_panic`), checked in the order lib, name, members,
// encoding; a static name that is no identifier panics as the compiler does.
toolkit::TokenStream struct_spec_tokens(const toolkit::TokenTree& ident,
                                        const std::vector<toolkit::Attribute>& attrs,
                                        const std::optional<std::string>& lib,
                                        std::vector<xdr::ScSpecUdtStructFieldV0> fields);
toolkit::TokenStream union_spec_tokens(const toolkit::TokenTree& ident,
                                       const std::vector<toolkit::Attribute>& attrs,
                                       const std::optional<std::string>& lib,
                                       std::vector<xdr::ScSpecUdtUnionCaseV0> cases);
toolkit::TokenStream enum_spec_tokens(const toolkit::TokenTree& ident,
                                      const std::vector<toolkit::Attribute>& attrs,
                                      const std::optional<std::string>& lib,
                                      std::vector<xdr::ScSpecUdtEnumCaseV0> cases);
toolkit::TokenStream error_enum_spec_tokens(const toolkit::TokenTree& ident,
                                            const std::vector<toolkit::Attribute>& attrs,
                                            const std::optional<std::string>& lib,
                                            std::vector<xdr::ScSpecUdtErrorEnumCaseV0> cases);

// The name of a type's spec static: "__SPEC_XDR_TYPE_" and the type's name
// (`r#` kept) in full Unicode upper case. Not checked as an identifier.
std::string spec_static_name(std::string_view type_name);

// The three spec tokens for the encoded entry `bytes` of the type `ident`.
toolkit::TokenStream spec_tokens(const toolkit::TokenTree& ident,
                                 std::span<const std::uint8_t> bytes);

// Appends the conversions every vector- or map-shaped type gets on top of its
// own `impl TryFrom<&T> for Sc{kind}` (`kind` is "Map" or "Vec"): from `T` to
// `Sc{kind}` by reference, and from `&T` and `T` to `ScVal::{kind}`.
void append_xdr_forwarding(toolkit::TokenStream& out, const toolkit::TokenStream& crate_path,
                           const toolkit::TokenTree& ident, std::string_view kind);

// Stops the expansion as an unwrapped codec failure does:
// "called `Result::unwrap()` on an `Err` value: " and the error's debug form.
[[noreturn]] void unwrap_panic(const xdr::Error& e);

// The value of `r`, or the unwrap panic of its error.
template <class T>
T unwrap(xdr::Result<T> r) {
  if (!r) unwrap_panic(r.error());
  return std::move(*r);
}

}  // namespace quorvan::macros
