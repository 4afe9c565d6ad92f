/*
 * Walks a WebAssembly module front to back, one section per `next` call. The first call checks the
 * header; later ones resume at `pos_`, which is moved past a section before its custom name is
 * read. The first failure sets `failed_`, which ends the walk for good.
 */
#include "toolkit/wasm.hpp"

#include <algorithm>
#include <utility>

namespace quorvan::toolkit {

namespace {

constexpr std::uint8_t kMagic[4] = {0x00, 0x61, 0x73, 0x6D};
constexpr std::uint8_t kVersion[4] = {0x01, 0x00, 0x00, 0x00};

}  // namespace

bool read_var_u32(std::span<const std::uint8_t> bytes, std::size_t& pos, std::uint32_t& value,
                  WasmError& error) {
  // `value` is written on success alone, whereas `pos` has moved past the bytes read even after a
  // failure. E5 8E 26 gives 101 + (14 << 7) + (38 << 14) = 624485.
  std::uint32_t result = 0;
  for (int i = 0; i < 5; ++i) {
    if (pos >= bytes.size()) {
      error = {"unexpected end of input in an integer", pos};
      return false;
    }
    std::uint8_t b = bytes[pos++];
    // Four bytes supply 28 bits, so the fifth may add just its low four.
    if (i == 4) {
      if (b & 0x80) {
        error = {"integer representation too long", pos - 1};
        return false;
      }
      if (b & 0x70) {
        error = {"integer too large", pos - 1};
        return false;
      }
    }
    result |= std::uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  value = result;
  return true;
}

WasmStep WasmReader::fail(std::string message, std::size_t offset) {
  failed_ = true;
  error_ = {std::move(message), offset};
  return WasmStep::Error;
}

WasmStep WasmReader::next(WasmSection& section) {
  if (failed_) return WasmStep::Error;
  if (!started_) {
    started_ = true;
    if (module_.size() < 4 || !std::equal(kMagic, kMagic + 4, module_.begin())) {
      return fail("magic header not found", 0);
    }
    if (module_.size() < 8) return fail("unexpected end of input in the header", module_.size());
    if (!std::equal(kVersion, kVersion + 4, module_.begin() + 4)) {
      return fail("unknown binary version", 4);
    }
    pos_ = 8;
  }
  if (pos_ == module_.size()) return WasmStep::End;

  const std::size_t start = pos_;
  const std::uint8_t id = module_[pos_++];
  std::uint32_t size = 0;
  if (!read_var_u32(module_, pos_, size, error_)) {
    failed_ = true;
    return WasmStep::Error;
  }
  // Comparing with the bytes left avoids `pos_ + size`, which could wrap where `size_t` has 32
  // bits.
  if (size > module_.size() - pos_)
    return fail("section extends past the end of the module", start);

  // The reset drops the name and data of an earlier custom section when the caller reuses the
  // object.
  section = WasmSection{};
  section.id = id;
  section.offset = start;
  const std::size_t body = pos_;
  section.contents = module_.subspan(body, size);
  pos_ += size;
  if (id == 0) {
    std::size_t at = 0;
    std::uint32_t name_len = 0;
    if (!read_var_u32(section.contents, at, name_len, error_)) {
      // The offset counted from the start of the contents; adding `body` makes it a module offset.
      error_.offset += body;
      failed_ = true;
      return WasmStep::Error;
    }
    if (name_len > section.contents.size() - at) {
      return fail("custom section name extends past the end of its section", start);
    }
    section.name =
        std::string_view(reinterpret_cast<const char*>(section.contents.data() + at), name_len);
    section.data = section.contents.subspan(at + name_len);
  }
  return WasmStep::Section;
}

}  // namespace quorvan::toolkit
