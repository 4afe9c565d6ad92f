// `contractfile!`: a file's bytes as a byte-string literal, once its SHA-256
// digest matches the one the user states. `contractimport!`: another
// contract's types, trait and client, generated from the spec in its
// compiled module. Both read the file the user names, a relative name from
// the crate's directory.
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "macros/args.hpp"
#include "macros/entries.hpp"
#include "macros/path.hpp"
#include "spec_codegen/lib.hpp"
#include "toolkit/error.hpp"
#include "toolkit/file.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;

// An item that makes the compiler record the file at `path` as an input of
// the crate, so that the next build after the file changes expands the
// invocation again: an unnamed constant holding `::core::include_bytes!` of
// the path (a constant that nothing names is never emitted, so the bytes do
// not reach the binary twice). The compiler would read a relative path from
// beside the source file, not from where the expansion read it: for such a
// path (the crate's directory given as a relative one) nothing is recorded.
TokenStream file_dependency(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  return toolkit::quote("const _: &[u8] = ::core::include_bytes!($path);",
                        {{"path", toolkit::make_str_literal(path)}});
}

TokenStream error_at_call_site(std::string message) {
  return toolkit::to_compile_error(toolkit::error_at(toolkit::kCallSite, std::move(message)));
}

// An error at an argument's value as written.
template <class T>
TokenStream error_at_value(const toolkit::Spanned<T>& value, std::string message) {
  return toolkit::to_compile_error(toolkit::error_over(value.start, value.end, std::move(message)));
}

}  // namespace

TokenStream expand_contractfile(const Invocation& inv) {
  auto args = read_contract_file_args(inv.item);
  if (!args) return toolkit::to_compile_errors(args.errors());

  const std::string path = abs_from_rel_to_manifest(args->file, inv.manifest_dir);
  auto contents = toolkit::read_file(path);
  if (!contents.ok) return error_at_call_site(std::move(contents.error));

  std::string digest = toolkit::sha256_hex(contents.bytes);
  if (args->sha256.value != digest) {
    return error_at_value(args->sha256, "sha256 does not match, expected: " + digest);
  }
  toolkit::TokenTree bytes = toolkit::make_byte_str_literal(contents.bytes);
  TokenStream dependency = file_dependency(path);
  if (dependency.empty()) return {std::move(bytes)};
  // An expression: the bytes as the value of a block that records the file.
  dependency.push_back(std::move(bytes));
  return {toolkit::make_group(toolkit::Delimiter::Brace, std::move(dependency))};
}

TokenStream expand_contractimport(const Invocation& inv) {
  auto args = read_contract_import_args(inv.item);
  if (!args) return toolkit::to_compile_errors(args.errors());

  const std::string path = abs_from_rel_to_manifest(args->file, inv.manifest_dir);
  auto contents = toolkit::read_file(path);
  if (!contents.ok) return error_at_call_site(std::move(contents.error));

  std::span<const std::uint8_t> wasm(reinterpret_cast<const std::uint8_t*>(contents.bytes.data()),
                                     contents.bytes.size());
  auto tokens = spec_codegen::generate_from_wasm(wasm, args->file, args->sha256.value);
  if (tokens) {
    TokenStream out = file_dependency(path);
    out.insert(out.end(), std::make_move_iterator((*tokens).begin()),
               std::make_move_iterator((*tokens).end()));
    return out;
  }
  const auto& e = tokens.error();
  if (e.kind == spec_codegen::GenerateFromFileError::Kind::VerifySha256) {
    return error_at_value(args->sha256, spec_codegen::to_string(e));
  }
  return error_at_call_site(spec_codegen::to_string(e));
}

}  // namespace quorvan::macros
