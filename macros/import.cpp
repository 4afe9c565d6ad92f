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

std::string digest_mismatch(std::string_view expected) {
  return "sha256 does not match, expected: " + std::string(expected);
}

}  // namespace

TokenStream expand_contractfile(const Invocation& inv) {
  auto args = read_contract_file_args(inv.item);
  if (!args) return toolkit::to_compile_errors(args.errors());

  auto contents = toolkit::read_file(abs_from_rel_to_manifest(args->file, inv.manifest_dir));
  if (!contents.ok)
    return toolkit::to_compile_error(toolkit::error_at(toolkit::kCallSite, contents.error));

  std::string digest = toolkit::sha256_hex(contents.bytes);
  if (args->sha256.value != digest) {
    return toolkit::to_compile_error(
        toolkit::error_over(args->sha256.start, args->sha256.end, digest_mismatch(digest)));
  }
  return {toolkit::make_byte_str_literal(contents.bytes)};
}

TokenStream expand_contractimport(const Invocation& inv) {
  auto args = read_contract_import_args(inv.item);
  if (!args) return toolkit::to_compile_errors(args.errors());

  auto contents = toolkit::read_file(abs_from_rel_to_manifest(args->file, inv.manifest_dir));
  if (!contents.ok)
    return toolkit::to_compile_error(toolkit::error_at(toolkit::kCallSite, contents.error));

  std::span<const std::uint8_t> wasm(reinterpret_cast<const std::uint8_t*>(contents.bytes.data()),
                                     contents.bytes.size());
  auto tokens = spec_codegen::generate_from_wasm(wasm, args->file, args->sha256.value);
  if (tokens) return std::move(*tokens);
  const auto& e = tokens.error();
  if (e.kind == spec_codegen::GenerateFromFileError::Kind::VerifySha256) {
    return toolkit::to_compile_error(
        toolkit::error_over(args->sha256.start, args->sha256.end, spec_codegen::to_string(e)));
  }
  return toolkit::to_compile_error(
      toolkit::error_at(toolkit::kCallSite, spec_codegen::to_string(e)));
}

}  // namespace quorvan::macros
