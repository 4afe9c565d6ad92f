// Contract metadata: `contractmeta!` publishes one key and value pair as an
// encoded meta entry in a static placed in the module's "contractmetav0"
// section; `contractmetabuiltin!` publishes the versions of the tools that
// built the contract through two `contractmeta!` invocations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "macros/lib.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// The name of the static that holds the entry of `key`: `__CONTRACT_KEY_`
// and every byte of the key as two lower-case hexadecimal digits.
std::string meta_static_name(std::string_view key);

// The compiler version and the library value ("version#revision") that
// `contractmetabuiltin!` publishes, fixed when the library is built.
std::string_view builtin_rsver();
std::string_view builtin_rssdkver();

// The minor version in a compiler version text "1.N..." ("1.63.0" gives 63),
// kRustcLatest for any other text (the placeholder of a build without the
// build script included).
std::uint32_t rustc_minor_of(std::string_view version);
// The same for the compiler that built the library, which is the one that
// loads it and compiles its expansions.
std::uint32_t builtin_rustc_minor();

}  // namespace quorvan::macros
