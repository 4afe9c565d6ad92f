// The input format of the macro fuzz target, shared with the determinism test
// that runs the same seeds.
//
// Byte 0 picks the macro (its value modulo the table's size) and whether
// CARGO_MANIFEST_DIR is set: it is unset when (byte 0 / table size) is odd.
// The rest is split at its first NUL byte into a first and a second part.
//   attribute macros:     no NUL: the item is the first part, no arguments;
//                         else the arguments are the first part, the item
//                         the second.
//   function-like macros: the input is the first part; after a NUL, the
//                         second part is the content of the file `input.wasm`
//                         in the manifest directory (no file without a NUL).
// Texts are lexed with the toolkit's lexer; input that does not lex is no
// case. Only `input.wasm` can be read: a file name that could leave the
// manifest directory (any literal holding `/` or `\`) is no case either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "macros/lib.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::fuzz {

inline constexpr const char* kInputFile = "input.wasm";

struct MacroCase {
  macros::Macro macro = macros::Macro::symbol_short;
  bool manifest_set = true;
  toolkit::TokenStream args;
  toolkit::TokenStream item;
  std::optional<std::string> file;  // content of input.wasm
};

// Whether a literal anywhere in `s` could name a path outside the directory.
inline bool names_outside(const toolkit::TokenStream& s) {
  for (const toolkit::TokenTree& t : s) {
    if (t.is_group() && names_outside(t.stream())) return true;
    if (t.is_literal() && t.text.find_first_of("/\\") != std::string::npos) return true;
  }
  return false;
}

inline std::optional<MacroCase> parse_case(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  MacroCase c;
  c.macro = static_cast<macros::Macro>(data[0] % macros::kMacroCount);
  c.manifest_set = (data[0] / macros::kMacroCount) % 2 == 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t nul = rest.find('\0');
  std::string_view first = rest.substr(0, nul);
  std::optional<std::string_view> second;
  if (nul != std::string_view::npos) second = rest.substr(nul + 1);

  auto lexed = [](std::string_view text) -> std::optional<toolkit::TokenStream> {
    auto r = toolkit::lex(text);
    if (!r) return std::nullopt;
    return std::move(r.value());
  };
  if (macros::is_attribute_macro(c.macro)) {
    auto a = lexed(second ? first : std::string_view());
    auto i = lexed(second ? *second : first);
    if (!a || !i) return std::nullopt;
    c.args = std::move(*a);
    c.item = std::move(*i);
  } else {
    auto i = lexed(first);
    if (!i) return std::nullopt;
    c.item = std::move(*i);
    if (second) c.file = std::string(*second);
  }
  bool reads_files = c.macro == macros::Macro::contractfile || c.macro == macros::Macro::contractimport;
  if (reads_files && (names_outside(c.args) || names_outside(c.item))) return std::nullopt;
  return c;
}

// Puts the case's file into `dir` (or removes it) and builds the request.
inline std::optional<std::string> make_request(const MacroCase& c, const std::string& dir) {
  std::string path = dir + "/" + kInputFile;
  if (c.file) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return std::nullopt;
    bool ok = std::fwrite(c.file->data(), 1, c.file->size(), f) == c.file->size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return std::nullopt;
  } else {
    std::remove(path.c_str());
  }
  std::optional<std::string> manifest;
  if (c.manifest_set) manifest = dir;
  return toolkit::wire::encode_request(static_cast<std::uint8_t>(c.macro), manifest, c.args, c.item);
}

}  // namespace quorvan::fuzz
