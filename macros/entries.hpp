// The entry function of every macro of the table. `expand` (lib.hpp)
// dispatches to these by macro.
#pragma once

#include "macros/lib.hpp"
#include "toolkit/error.hpp"

namespace quorvan::macros {

toolkit::TokenStream expand_internal_symbol_short(const Invocation& inv);
toolkit::TokenStream expand_symbol_short(const Invocation& inv);
// Returns the item with one spec entry per function after it. Bad arguments or an unreadable item
// give compile errors in place of the item.
toolkit::TokenStream expand_contractspecfn(const Invocation& inv);
toolkit::TokenStream expand_contract(const Invocation& inv);
// Puts the `contractclient` and `contractspecfn` attributes on the impl block it returns, so those
// two entries run afterwards over the same block.
toolkit::TokenStream expand_contractimpl(const Invocation& inv);
toolkit::TokenStream expand_contractmetabuiltin(const Invocation& inv);
toolkit::TokenStream expand_contractmeta(const Invocation& inv);
toolkit::TokenStream expand_contracttype(const Invocation& inv);
toolkit::TokenStream expand_contracterror(const Invocation& inv);
toolkit::TokenStream expand_contractfile(const Invocation& inv);
toolkit::TokenStream expand_contractclient(const Invocation& inv);
toolkit::TokenStream expand_contractimport(const Invocation& inv);

}  // namespace quorvan::macros
