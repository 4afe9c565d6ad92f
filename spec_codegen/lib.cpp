/*
 * Turns the bytes of a compiled contract into Rust tokens in three layers. generate_from_wasm
 * hashes the bytes, compares the digest, decodes the spec and passes it on; generate puts the WASM
 * constant in front; generate_without_file sorts the entries by kind and hands them to the trait
 * and type generators. Digest and decoding failures come back as a GenerateFromFileError value,
 * while a bad name inside the spec leaves as a panic from the generators.
 */
#include "spec_codegen/lib.hpp"

#include <vector>

#include "macros/sdk.hpp"
#include "spec_codegen/trait.hpp"
#include "spec_codegen/types.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::spec_codegen {

using toolkit::TokenStream;

std::string to_string(const GenerateFromFileError& e) {
  if (e.kind == GenerateFromFileError::Kind::VerifySha256) {
    return "sha256 does not match, expected: " + e.expected;
  }
  return "getting contract spec: " + spec::to_string(e.spec);
}

GenerateResult generate_from_wasm(std::span<const std::uint8_t> wasm, std::string_view file,
                                  const std::optional<std::string>& sha256) {
  std::string digest = toolkit::sha256_hex(wasm);
  if (sha256 && *sha256 != digest) {
    return GenerateFromFileError{GenerateFromFileError::Kind::VerifySha256, std::move(digest), {}};
  }
  auto spec = spec::from_wasm(wasm);
  if (!spec) return GenerateFromFileError{GenerateFromFileError::Kind::GetSpec, {}, spec.error()};
  // `digest` is still intact here: the branch that moves it away returns at once.
  return generate(*spec, file, digest);
}

TokenStream generate(const spec::Spec& spec, std::string_view file, std::string_view sha256) {
  TokenStream out =
      toolkit::quote("pub const WASM: &[u8] = $C::contractfile!(file = $file, sha256 = $sha256);",
                     {{"C", toolkit::make_ident(macros::sdk::kCrateName)},
                      {"file", toolkit::make_str_literal(file)},
                      {"sha256", toolkit::make_str_literal(sha256)}});
  toolkit::append(out, generate_without_file(spec));
  return out;
}

TokenStream generate_without_file(const spec::Spec& spec) {
  // These lists borrow from `spec` and are used only within this call.
  std::vector<const xdr::ScSpecFunctionV0*> fns;
  std::vector<const xdr::ScSpecUdtStructV0*> structs;
  std::vector<const xdr::ScSpecUdtUnionV0*> unions;
  std::vector<const xdr::ScSpecUdtEnumV0*> enums;
  std::vector<const xdr::ScSpecUdtErrorEnumV0*> error_enums;
  // An entry holds one alternative, so at most one of the five tests succeeds; an entry of another
  // kind would be left out without an error.
  for (const xdr::ScSpecEntry& entry : spec) {
    if (auto* f = std::get_if<xdr::ScSpecFunctionV0>(&entry.value)) fns.push_back(f);
    if (auto* s = std::get_if<xdr::ScSpecUdtStructV0>(&entry.value)) structs.push_back(s);
    if (auto* u = std::get_if<xdr::ScSpecUdtUnionV0>(&entry.value)) unions.push_back(u);
    if (auto* e = std::get_if<xdr::ScSpecUdtEnumV0>(&entry.value)) enums.push_back(e);
    if (auto* e = std::get_if<xdr::ScSpecUdtErrorEnumV0>(&entry.value)) error_enums.push_back(e);
  }

  TokenStream out = toolkit::quote("#[$C::contractclient(name = $client)]",
                                   {{"C", toolkit::make_ident(macros::sdk::kCrateName)},
                                    {"client", toolkit::make_str_literal("Client")}});
  // The trait has to come directly after the attribute, because a Rust attribute applies to the
  // item that follows it. It is written even when `fns` is empty.
  toolkit::append(out, generate_trait("Contract", fns));
  for (const auto* s : structs) toolkit::append(out, generate_struct(*s));
  for (const auto* u : unions) toolkit::append(out, generate_union(*u));
  for (const auto* e : enums) toolkit::append(out, generate_enum(*e));
  for (const auto* e : error_enums) toolkit::append(out, generate_error_enum(*e));
  return out;
}

}  // namespace quorvan::spec_codegen
