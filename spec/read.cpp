/*
 * Finds the spec section in a WebAssembly module and decodes its entries. The walk copies the
 * first matching section's bytes and stops there; decoding then runs over that copy. Each stage
 * has its own error kind, and the underlying error travels inside it.
 */
#include "spec/read.hpp"

namespace quorvan::spec {

namespace {

constexpr std::string_view kSpecSection = "contractspecv0";
constexpr xdr::Limits kLimits{500, 16777216};

}  // namespace

std::string to_string(const FromWasmError& e) {
  switch (e.kind) {
    case FromWasmError::Kind::Read:
      return "reading wasm";
    case FromWasmError::Kind::Parse:
      return "parsing contract spec";
    case FromWasmError::Kind::NotFound:
      break;
  }
  return "contract spec not found";
}

FromWasmResult<std::vector<std::uint8_t>> raw_from_wasm(std::span<const std::uint8_t> wasm) {
  toolkit::WasmReader reader(wasm);
  toolkit::WasmSection section;
  for (;;) {
    switch (reader.next(section)) {
      case toolkit::WasmStep::Section:
        // Both conditions are needed: a section of another type whose body happens to begin with
        // this name must not match.
        if (section.is_custom() && section.name == kSpecSection) {
          return std::vector<std::uint8_t>(section.data.begin(), section.data.end());
        }
        // Continues the enclosing for loop, so the reader moves on to the next section.
        continue;
      case toolkit::WasmStep::End:
        return FromWasmError{FromWasmError::Kind::NotFound, {}, {}};
      case toolkit::WasmStep::Error:
        return FromWasmError{FromWasmError::Kind::Read, reader.error(), {}};
    }
  }
}

xdr::Result<Spec> parse_raw(std::span<const std::uint8_t> spec) {
  xdr::Limited<xdr::SliceReader> reader(xdr::SliceReader(spec), kLimits);
  auto it = xdr::read_xdr_iter<xdr::ScSpecEntry>(reader);
  Spec entries;
  while (auto item = it.next()) {
    // Entries decoded so far are discarded. An empty section never gets here and yields an empty
    // Spec, which is a success.
    if (!item->ok()) return item->error();
    entries.push_back(std::move(item->value()));
  }
  return entries;
}

FromWasmResult<Spec> from_wasm(std::span<const std::uint8_t> wasm) {
  auto raw = raw_from_wasm(wasm);
  if (!raw) return raw.error();
  auto entries = parse_raw(*raw);
  if (!entries) return FromWasmError{FromWasmError::Kind::Parse, {}, entries.error()};
  return std::move(*entries);
}

}  // namespace quorvan::spec
