// Runs one invocation through the library's C entry, on the same wire as the
// bridge, for the compiler version the invocation names.
#pragma once

#include <string>
#include <variant>

#include "macros/lib.hpp"

namespace quorvan::expand_tool {

// The expansion's tokens, or the message of its panic.
std::variant<toolkit::TokenStream, std::string> invoke(const macros::Invocation& inv);

}  // namespace quorvan::expand_tool
