// A walker over the sections of a WebAssembly module: checks the header,
// then yields each section with its id and contents in module order (a
// custom section also with its name and the bytes after the name). Only the
// framing is read: the module is not validated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvan::toolkit {

// Why the walk stopped, and at which byte offset of the module.
struct WasmError {
  std::string message;
  std::size_t offset = 0;
};

// One section. `contents` are the bytes after the size; for a custom
// section (id 0) `name` is its name (raw bytes, compared as they are) and
// `data` the bytes after the name.
struct WasmSection {
  std::uint8_t id = 0;
  std::size_t offset = 0;  // of the id byte
  std::span<const std::uint8_t> contents;
  std::string_view name;
  std::span<const std::uint8_t> data;

  bool is_custom() const { return id == 0; }
};

enum class WasmStep : std::uint8_t { Section, End, Error };

// Reads an unsigned LEB128 value of at most 32 bits at `pos` (advancing it)
// from `bytes`. Fails on an encoding longer than 5 bytes, on bits above the
// 32nd and at the end of the bytes.
bool read_var_u32(std::span<const std::uint8_t> bytes, std::size_t& pos, std::uint32_t& value,
                  WasmError& error);

class WasmReader {
 public:
  // `module` must outlive the reader and the sections it yields.
  explicit WasmReader(std::span<const std::uint8_t> module) : module_(module) {}

  // The first call checks the 8-byte header (magic `\0asm`, version 1).
  // Section: `section` holds the next one. End: the module ended cleanly
  // after a section (or the header). Error: the header or a section's
  // framing does not read (see error()); every later call says Error again.
  WasmStep next(WasmSection& section);

  const WasmError& error() const { return error_; }

 private:
  WasmStep fail(std::string message, std::size_t offset);

  std::span<const std::uint8_t> module_;
  std::size_t pos_ = 0;
  bool started_ = false;
  bool failed_ = false;
  WasmError error_;
};

}  // namespace quorvan::toolkit
