// Contract meta records (`ScMetaEntry`) and their encoder. Meta entries are
// written, never read: these types have no decoder.
//
// Encode an entry:  xdr::to_xdr(entry, xdr::Limits{500, 16777216})
#pragma once

#include <cstdint>
#include <variant>

#include "xdr/bounded.hpp"
#include "xdr/codec.hpp"

namespace quorvan::xdr {

// The kinds of meta entry.
enum class ScMetaKind : int32_t {
  ScMetaV0 = 0,
};

// One key and value pair; no bound beyond the 32-bit length word.
struct ScMetaV0 {
  StringM<UINT32_MAX> key;
  StringM<UINT32_MAX> val;
  bool operator==(const ScMetaV0&) const = default;
};

// One meta entry; its only alternative is `ScMetaV0`.
struct ScMetaEntry {
  std::variant<ScMetaV0> value;

  // Always `ScMetaKind::ScMetaV0`.
  ScMetaKind discriminant() const { return ScMetaKind::ScMetaV0; }
  bool operator==(const ScMetaEntry&) const = default;
};

// Encoders (definitions in meta.cpp, compiled for the writer `VecWriter`).
template <>
struct Codec<ScMetaKind> {
  template <class W>
  static Result<void> write(const ScMetaKind&, Limited<W>&);
};
template <>
struct Codec<ScMetaV0> {
  template <class W>
  static Result<void> write(const ScMetaV0&, Limited<W>&);
};
template <>
struct Codec<ScMetaEntry> {
  template <class W>
  static Result<void> write(const ScMetaEntry&, Limited<W>&);
};

}  // namespace quorvan::xdr
