// Entries whose derivations are not built yet: each answers with a compile
// error at the call site instead of silently expanding to nothing. Remove an
// entry's line here when its real entry function lands.
#include "macros/entries.hpp"

namespace quorvan::macros {

namespace {
toolkit::TokenStream not_available(Macro m) {
  return toolkit::to_compile_error(toolkit::error_at(
      toolkit::kCallSite, std::string("`") + macro_name(m) + "` is not available yet"));
}
}  // namespace

#define QUORVAN_PENDING(name) \
  toolkit::TokenStream expand_##name(const Invocation&) { return not_available(Macro::name); }

QUORVAN_PENDING(contractspecfn)
QUORVAN_PENDING(contract)
QUORVAN_PENDING(contractimpl)
QUORVAN_PENDING(contracttype)
QUORVAN_PENDING(contracterror)
QUORVAN_PENDING(contractclient)

}  // namespace quorvan::macros
