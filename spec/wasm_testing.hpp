// Hand-built WebAssembly modules for the unit tests of the spec reader and
// the import.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xdr/xdr.hpp"

namespace quorvan::spec::testing {

using Bytes = std::vector<std::uint8_t>;

// Magic and version 1.
inline Bytes header() { return {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00}; }

// The shortest unsigned LEB128 form of `n`.
inline Bytes leb(std::uint32_t n) {
  Bytes out;
  do {
    std::uint8_t b = n & 0x7F;
    n >>= 7;
    out.push_back(n ? (b | 0x80) : b);
  } while (n);
  return out;
}

// A section: id, size, contents.
inline Bytes section(std::uint8_t id, const Bytes& contents) {
  Bytes out{id};
  Bytes size = leb(static_cast<std::uint32_t>(contents.size()));
  out.insert(out.end(), size.begin(), size.end());
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

// A custom section with `name` and `data`.
inline Bytes custom(std::string_view name, const Bytes& data) {
  Bytes contents = leb(static_cast<std::uint32_t>(name.size()));
  contents.insert(contents.end(), name.begin(), name.end());
  contents.insert(contents.end(), data.begin(), data.end());
  return section(0, contents);
}

// Concatenation.
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The entries encoded back to back, as the linker lays out the spec section.
inline Bytes encode(const std::vector<xdr::ScSpecEntry>& entries) {
  Bytes out;
  for (const auto& e : entries) {
    auto bytes = xdr::to_xdr(e, xdr::Limits{500, 16777216});
    out.insert(out.end(), bytes->begin(), bytes->end());
  }
  return out;
}

// A module holding a type section, the spec section of `entries` and a
// code-like section after it.
inline Bytes module_with_spec(const std::vector<xdr::ScSpecEntry>& entries) {
  return cat({header(), section(1, {0x01, 0x60, 0x00, 0x00}),
              custom("contractspecv0", encode(entries)), section(10, {0x00})});
}

// Small entries to build specs from.
inline xdr::ScSpecEntry function_entry(std::string_view name) {
  xdr::ScSpecFunctionV0 f;
  f.name = *xdr::ScSymbol::try_from(name);
  return xdr::ScSpecEntry{std::move(f)};
}
inline xdr::ScSpecEntry enum_entry(std::string_view name, std::string_view case_name,
                                   std::uint32_t value) {
  xdr::ScSpecUdtEnumV0 e;
  e.name = *xdr::StringM<60>::try_from(name);
  xdr::ScSpecUdtEnumCaseV0 c;
  c.name = *xdr::StringM<60>::try_from(case_name);
  c.value = value;
  e.cases = *xdr::VecM<xdr::ScSpecUdtEnumCaseV0, 50>::try_from(std::vector{c});
  return xdr::ScSpecEntry{std::move(e)};
}

}  // namespace quorvan::spec::testing
