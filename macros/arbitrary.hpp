// Fuzzing prototypes of contract types: the last item of every derived
// `contracttype` (error enums get none). Each operation returns an anonymous
// constant block that declares `Arbitrary{T}`, a type of the same shape as
// the user type whose fields hold their types' prototypes and that derives
// the fuzzing library's `Arbitrary`; implements
// `{C}::testutils::arbitrary::QuorvanArbitrary` for the user type with that
// prototype; and converts a prototype value to the user type through
// `{C}::TryFromVal`. None of them reports an error.
//
// Arguments shared by all of them: `crate_path` the tokens of the path that
// names the SDK crate; `vis` the item's visibility as written (given to the
// prototype); `ident` the user type's identifier. Generics of the user type
// are never written.
#pragma once

#include <vector>

#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// The block of a struct with named fields; the prototype lists `fields` in
// declaration order.
toolkit::TokenStream derive_arbitrary_struct(const toolkit::TokenStream& crate_path,
                                             const toolkit::Visibility& vis,
                                             const toolkit::TokenTree& ident,
                                             const std::vector<toolkit::Field>& fields);

// The block of a tuple struct (`fields` positional, in declaration order).
toolkit::TokenStream derive_arbitrary_struct_tuple(const toolkit::TokenStream& crate_path,
                                                   const toolkit::Visibility& vis,
                                                   const toolkit::TokenTree& ident,
                                                   const std::vector<toolkit::Field>& fields);

// The body of both struct forms: braces and `{f}: ...` when `tuple` is false,
// parentheses, a semicolon and positions `v.0`, `v.1` when it is true.
toolkit::TokenStream derive_arbitrary_struct_common(const toolkit::TokenStream& crate_path,
                                                    const toolkit::Visibility& vis,
                                                    const toolkit::TokenTree& ident,
                                                    const std::vector<toolkit::Field>& fields,
                                                    bool tuple);

// The block of a union enum. `variants` are unit variants and tuple variants
// of one or more fields (the caller rejects other shapes first); a variant
// without fields is taken as a unit variant.
toolkit::TokenStream derive_arbitrary_enum(const toolkit::TokenStream& crate_path,
                                           const toolkit::Visibility& vis,
                                           const toolkit::TokenTree& ident,
                                           const std::vector<toolkit::Variant>& variants);

// The block of an integer enum: a field-less prototype enum of the same
// variant names (discriminants are not carried).
toolkit::TokenStream derive_arbitrary_enum_int(const toolkit::TokenStream& crate_path,
                                               const toolkit::Visibility& vis,
                                               const toolkit::TokenTree& ident,
                                               const std::vector<toolkit::Variant>& variants);

// The prototype's name: `Arbitrary` and the type's name without a raw `r#`,
// at the span of the type's name.
toolkit::TokenTree arbitrary_proto_name(const toolkit::TokenTree& ident);

// Wraps a prototype declaration `decl` (its keyword on, without visibility)
// and the construction expression `ctor` (which reads the prototype `v`
// under the environment `env`) into the block, `proto` naming the prototype.
toolkit::TokenStream quote_arbitrary(const toolkit::TokenStream& crate_path,
                                     const toolkit::Visibility& vis,
                                     const toolkit::TokenTree& ident, toolkit::TokenTree proto,
                                     toolkit::TokenStream decl, toolkit::TokenStream ctor);

}  // namespace quorvan::macros
