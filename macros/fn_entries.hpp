// The entries of `contractspecfn` and `contractimpl`, and what
// `contractimpl` derives from the impl block's self type.
#pragma once

#include <string>

#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// How the wrapper module, one level below the impl block, names the
// function `ident` of `self_type`: `<super::{self_type}>::{ident}`. A path
// rooted at `crate`, `$crate` or `::` is taken as written, and one rooted
// at `self` has that `self` replaced by `super`, since `super::crate::T`
// and `super::self::T` do not compile. A self type in an invisible group
// (a `$t:ty` fragment of a declarative macro) is read inside the group.
toolkit::TokenStream fn_call_path(const toolkit::Type& self_type, const toolkit::TokenTree& ident);

// The client type's name for an impl block of `self_type`: the last path
// segment's name followed by `Client`, or `Client` alone for a self type
// that is no path (looking inside invisible groups, as fn_call_path does).
std::string client_name(const toolkit::Type& self_type);

// A type's tokens as the text `contractimpl` hands to the attributes it
// emits, which parse it back: `$crate` is written `crate`.
std::string type_text(const toolkit::TokenStream& type);

}  // namespace quorvan::macros
