// The client of a contract: a type that holds an environment, a contract's
// address and the authorization settings of the calls made through it, and
// an impl block of that type with one plain and one `try_` method per
// contract function. The type and the methods meet only by the client name.
#pragma once

#include <string_view>
#include <vector>

#include "macros/syn_ext.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// `#[doc = "..."] pub struct {client}<'a> { env, address, four hidden auth
// settings }` and its `new`, `set_auths`, `mock_auths`, `mock_all_auths` and
// `mock_all_auths_allowing_non_root_auth`, naming the SDK through
// `crate_path`. `contract_name` is the text the documentation quotes. A
// client name that is no identifier panics.
toolkit::TokenStream derive_client_type(const toolkit::TokenStream& crate_path,
                                        std::string_view contract_name,
                                        std::string_view client_name);

// `impl<'a> {client}<'a> { ... }` with the methods that call `fns` (those
// whose names start with `__` get none). A parameter that is no plain name is
// an error; all of them, of every function, replace the impl block. When
// the block is emitted, a client name that is no identifier panics.
toolkit::TokenStream derive_client_impl(const toolkit::TokenStream& crate_path,
                                        std::string_view client_name, const std::vector<Fn>& fns);

}  // namespace quorvan::macros
