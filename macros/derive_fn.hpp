// The exported wrappers of contract functions and the start-up function that
// registers them for tests.
#pragma once

#include <string_view>
#include <vector>

#include "macros/syn_ext.hpp"
#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// The hidden module `__{name}` of one function: `invoke_raw` (converts each
// host value to its parameter, calls `call`, converts the result back),
// `invoke_raw_slice` (the same from a slice, checking its length) and
// `invoke_raw_extern`, exported under the function's name on wasm; all three
// deprecated in favour of `{client}::new(...).{name}`. Errors: receivers and
// parameter types the spec cannot describe. `trait_ident` is null for an
// inherent impl or a trait written as a longer path. The conversions of the
// parameters and of the result (`output`, null when none is declared) stand
// at their types as written, so that the compiler reports a type without
// them there.
toolkit::Result<toolkit::TokenStream> derive_pub_fn(const toolkit::TokenStream& crate_path,
                                                    const toolkit::TokenStream& call,
                                                    const toolkit::TokenTree& ident,
                                                    const std::vector<toolkit::Attribute>& attrs,
                                                    const std::vector<toolkit::FnArg>& inputs,
                                                    const toolkit::TokenTree* trait_ident,
                                                    std::string_view client,
                                                    const toolkit::Type* output = nullptr);

// The start-up function `__{type}_{trait}_{digest}_ctor` that registers
// every function of `fns` with the contract type `self_type` under its name
// (`$crate` in the self type is named as `crate`).
// Panics when the name built from the self type is no identifier (a generic,
// reference or tuple self type).
toolkit::TokenStream derive_contract_function_registration_ctor(
    const toolkit::TokenStream& crate_path, const toolkit::TokenStream& self_type,
    const toolkit::TokenTree* trait_ident, const std::vector<Fn>& fns);

// A function's name without a raw identifier's `r#`.
std::string_view unraw(std::string_view ident_text);

}  // namespace quorvan::macros
