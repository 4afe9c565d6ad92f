// Reading a contract's spec out of its compiled WebAssembly module: the body
// of the first custom section named "contractspecv0", decoded as spec
// entries back to back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/wasm.hpp"
#include "xdr/codec.hpp"
#include "xdr/spec.hpp"

namespace quorvan::spec {

// The failure of reading the spec out of a module.
struct FromWasmError {
  enum class Kind : std::uint8_t {
    Read,      // the module does not walk up to the spec section
    Parse,     // the section does not decode as spec entries
    NotFound,  // no custom section of that name
  };
  Kind kind = Kind::NotFound;
  toolkit::WasmError read;  // Read only
  xdr::Error parse;         // Parse only
};

// The fixed text of each member ("reading wasm", "parsing contract spec",
// "contract spec not found"); the carried error is never shown.
std::string to_string(const FromWasmError& e);

// Either a value or a FromWasmError.
template <class T>
class FromWasmResult {
 public:
  FromWasmResult(T value) : v_(std::move(value)) {}
  FromWasmResult(FromWasmError e) : v_(std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const FromWasmError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, FromWasmError> v_;
};

using Spec = std::vector<xdr::ScSpecEntry>;

// A copy of the body of the module's first "contractspecv0" custom section
// (name compared byte for byte). Sections after it are not read. Read when
// the walk fails before it, NotFound when the module has none.
FromWasmResult<std::vector<std::uint8_t>> raw_from_wasm(std::span<const std::uint8_t> wasm);

// The entries of a spec section, in order, decoded under one budget of
// depth 500 and 16,777,216 bytes; the first decoding error fails the whole
// section.
xdr::Result<Spec> parse_raw(std::span<const std::uint8_t> spec);

// raw_from_wasm, then parse_raw with its error as Parse.
FromWasmResult<Spec> from_wasm(std::span<const std::uint8_t> wasm);

}  // namespace quorvan::spec
