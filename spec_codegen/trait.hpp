// The contract trait of an imported spec: one method declaration per
// function entry.
#pragma once

#include <string_view>
#include <vector>

#include "toolkit/token.hpp"
#include "xdr/spec.hpp"

namespace quorvan::spec_codegen {

// `pub trait {name} { fn f(env: quorvan_sdk::Env, a: A, b: B) -> R; ... }`,
// methods in list order; the comma after `env` is always written, and a
// function without result has no `->`. Docs are not emitted. Panics on a
// function or input name that is not UTF-8 or no identifier (`r#x` gives a
// raw identifier).
toolkit::TokenStream generate_trait(std::string_view name,
                                    const std::vector<const xdr::ScSpecFunctionV0*>& fns);

}  // namespace quorvan::spec_codegen
