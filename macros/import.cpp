// `contractfile!`: a file's bytes as a byte-string literal, once its SHA-256
// digest matches the one the user states. `contractimport!`: another
// contract's types, trait and client, generated from the spec in its
// compiled module. Both read the file the user names, a relative name from
// the crate's directory.
#include <cstdint>
#include <span>

#include "macros/args.hpp"
#include "macros/entries.hpp"
#include "macros/path.hpp"
#include "spec_codegen/lib.hpp"
#include "toolkit/error.hpp"
#include "toolkit/file.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;

// The file that the user names, a relative name read from the crate's
// directory.
toolkit::FileContents read_named_file(const std::string& file, const Invocation& inv) {
  return toolkit::read_file(abs_from_rel_to_manifest(file, inv.manifest_dir));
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

  auto contents = read_named_file(args->file, inv);
  if (!contents.ok) return error_at_call_site(std::move(contents.error));

  std::string digest = toolkit::sha256_hex(contents.bytes);
  if (args->sha256.value != digest) {
    return error_at_value(args->sha256, "sha256 does not match, expected: " + digest);
  }
  return {toolkit::make_byte_str_literal(contents.bytes)};
}

TokenStream expand_contractimport(const Invocation& inv) {
  auto args = read_contract_import_args(inv.item);
  if (!args) return toolkit::to_compile_errors(args.errors());

  auto contents = read_named_file(args->file, inv);
  if (!contents.ok) return error_at_call_site(std::move(contents.error));

  std::span<const std::uint8_t> wasm(reinterpret_cast<const std::uint8_t*>(contents.bytes.data()),
                                     contents.bytes.size());
  auto tokens = spec_codegen::generate_from_wasm(wasm, args->file, args->sha256.value);
  if (tokens) return std::move(*tokens);
  const auto& e = tokens.error();
  if (e.kind == spec_codegen::GenerateFromFileError::Kind::VerifySha256) {
    return error_at_value(args->sha256, spec_codegen::to_string(e));
  }
  return error_at_call_site(spec_codegen::to_string(e));
}

}  // namespace quorvan::macros
