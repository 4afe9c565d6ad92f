// Rust source for the types of an imported contract spec: type syntax for a
// spec type reference, and one item per user-defined type entry. Generated
// code names the SDK through the fixed path `quorvan_sdk`. Every failure (a
// name that is not UTF-8 or no identifier) is a panic of the expansion
// (toolkit::panic), never a compile error.
#pragma once

#include <string>

#include "toolkit/token.hpp"
#include "xdr/spec.hpp"

namespace quorvan::spec_codegen {

// The text of a name converted strictly (`name.to_utf8_string()`), or, when
// its bytes are not UTF-8, the panic of unwrapping that failure: "called
// `Result::unwrap()` on an `Err` value: Utf8Error(...)".
std::string unwrap_text(xdr::Result<std::string> text);

// The Rust type syntax of a spec type: primitives bare (`u32`, `bool`, ...),
// `Option<..>` and `Result<.., ..>` bare, other SDK types as
// `quorvan_sdk::Name`, a tuple as `(a, b,)` with a comma after every element,
// `BytesN<32>` with an unsuffixed length, and a user type as its bare name
// (`r#name` gives a raw identifier). Panics on a user type name that is not
// UTF-8 or no identifier, and on nesting deeper than the toolkit's bound.
toolkit::TokenStream generate_type_ident(const xdr::ScSpecTypeDef& type);

// A struct entry as `#[quorvan_sdk::contracttype(export = false)]` plus
// derives and `pub struct T(pub A, pub B);` when every field name is a
// number (or there are no fields), else `pub struct T { pub a: A, }`; with a
// `lib`, the alias `type T = ::lib::T;` instead.
toolkit::TokenStream generate_struct(const xdr::ScSpecUdtStructV0& entry);

// A union entry as a `contracttype` enum of unit cases `A,` and tuple cases
// `B(X, Y),`; with a `lib`, the alias `pub type T = ::lib::T;`. Case names
// and `lib` are read lossily (an invalid byte then fails as an identifier).
toolkit::TokenStream generate_union(const xdr::ScSpecUdtUnionV0& entry);

// An integer enum entry as a `contracttype` enum (derives with `Copy`) of
// cases `Name = value,`; with a `lib`, the alias `pub type T = ::lib::T;`.
toolkit::TokenStream generate_enum(const xdr::ScSpecUdtEnumV0& entry);

// An error enum entry: as generate_enum, under `contracterror` instead of
// `contracttype`.
toolkit::TokenStream generate_error_enum(const xdr::ScSpecUdtErrorEnumV0& entry);

}  // namespace quorvan::spec_codegen
