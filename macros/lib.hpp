// The macro table and the entry route of every invocation.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "toolkit/token.hpp"

namespace quorvan::macros {

// The twelve macros, in the order of the exported table.
enum class Macro : std::uint8_t {
  internal_symbol_short = 0,
  symbol_short = 1,
  contractspecfn = 2,
  contract = 3,
  contractimpl = 4,
  contractmetabuiltin = 5,
  contractmeta = 6,
  contracttype = 7,
  contracterror = 8,
  contractfile = 9,
  contractclient = 10,
  contractimport = 11,
};
inline constexpr int kMacroCount = 12;

// The name by which programs invoke `m`, and the macro of a name.
const char* macro_name(Macro m);
std::optional<Macro> macro_from_name(std::string_view name);
bool is_attribute_macro(Macro m);

// The minor version of the Rust 1.x compiler that compiles an expansion: the
// few generated forms that older compilers do not take have an equivalent for
// them. kRustcLatest stands for any current compiler.
inline constexpr std::uint32_t kRustcLatest = std::numeric_limits<std::uint32_t>::max();

// One invocation: for attribute macros `args` are the attribute's argument
// tokens and `item` the annotated item; for function-like macros `item` is
// the input and `args` is empty. `manifest_dir` is the raw value of
// CARGO_MANIFEST_DIR when it is set (the core reads no environment itself).
// `rustc_minor` is the compiler that compiles the output (see kRustcLatest).
struct Invocation {
  Macro macro = Macro::symbol_short;
  toolkit::TokenStream args;
  toolkit::TokenStream item;
  std::optional<std::string> manifest_dir;
  std::uint32_t rustc_minor = kRustcLatest;
};

// Expands one invocation. User errors come back as compile-error tokens; a
// panic of the expansion is thrown as toolkit::Panic (any other exception
// is a fault of the library and is reported the same way by the entry).
toolkit::TokenStream expand(const Invocation& inv);

}  // namespace quorvan::macros
