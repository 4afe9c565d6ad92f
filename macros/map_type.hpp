// The type mapper: Rust type syntax to the spec's type definitions.
//
// Works on the written syntax alone: only the last segment of a path counts,
// names are compared as text and nothing is resolved, so any path ending in
// `u32` is the u32 type and any other plain name is a user-defined type.
#pragma once

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "xdr/spec.hpp"

namespace quorvan::macros {

// Maps `type` to its spec type definition, or gives the first compile error
// met, at the span of the type (or argument list, or literal) at fault.
// `allow_hash` admits `Hash<N>` at the top level of `type` only; generic
// arguments and tuple elements are always mapped with it off.
toolkit::Result<xdr::ScSpecTypeDef> map_type(const toolkit::Type& type, bool allow_hash);

}  // namespace quorvan::macros
