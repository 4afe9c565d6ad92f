// The import of a compiled contract: from the bytes of its WebAssembly
// module to the Rust tokens of `contractimport!`: the `WASM` constant that
// embeds the module, the trait `Contract` under the client attribute that
// makes `Client`, and the spec's types. Generated code names the SDK through
// the fixed path `quorvan_sdk`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "spec/read.hpp"
#include "toolkit/token.hpp"

namespace quorvan::spec_codegen {

// The failure of an import.
struct GenerateFromFileError {
  enum class Kind : std::uint8_t {
    VerifySha256,  // the given digest is not the module's; `expected` is
    GetSpec,       // the spec could not be read; `spec` says why
  };
  Kind kind = Kind::GetSpec;
  std::string expected;
  spec::FromWasmError spec;
};

// "sha256 does not match, expected: {expected}" or
// "getting contract spec: {spec's text}".
std::string to_string(const GenerateFromFileError& e);

// Either the generated tokens or a GenerateFromFileError.
class GenerateResult {
 public:
  GenerateResult(toolkit::TokenStream tokens) : v_(std::move(tokens)) {}
  GenerateResult(GenerateFromFileError e) : v_(std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  toolkit::TokenStream& value() { return std::get<0>(v_); }
  const toolkit::TokenStream& value() const { return std::get<0>(v_); }
  toolkit::TokenStream& operator*() { return value(); }
  const toolkit::TokenStream& operator*() const { return value(); }
  const GenerateFromFileError& error() const { return std::get<1>(v_); }

 private:
  std::variant<toolkit::TokenStream, GenerateFromFileError> v_;
};

// Checks `sha256` (when given) against the module's digest, exactly and
// before the module is looked at, reads the spec and returns `generate` of
// it. `file` is the file name as the user wrote it.
GenerateResult generate_from_wasm(std::span<const std::uint8_t> wasm, std::string_view file,
                                  const std::optional<std::string>& sha256);

// `pub const WASM: &[u8] = quorvan_sdk::contractfile!(file = "..", sha256 =
// "..");` then generate_without_file(spec).
toolkit::TokenStream generate(const spec::Spec& spec, std::string_view file,
                              std::string_view sha256);

// `#[quorvan_sdk::contractclient(name = "Client")]` and the trait `Contract`
// of the spec's functions, then the spec's structs, unions, enums and error
// enums, each kind in spec order. Panics as the generators do.
toolkit::TokenStream generate_without_file(const spec::Spec& spec);

}  // namespace quorvan::spec_codegen
