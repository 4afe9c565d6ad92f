#include "macros/path.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "toolkit/error.hpp"
#include "toolkit/unicode.hpp"
#include "xdr/bounded.hpp"

namespace quorvan::macros {

namespace {

constexpr std::string_view kRequired =
    "CARGO_MANIFEST_DIR environment variable is required to be set";

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Rust's debug form of a byte string that is not UTF-8: quoted, valid runs
// escaped as characters are, every other byte as \xHH.
std::string os_str_debug(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  while (!raw.empty()) {
    auto valid = xdr::validate_utf8(bytes_of(raw));
    std::size_t good = valid.ok() ? raw.size() : valid.error().utf8().valid_up_to;
    out += toolkit::escape_debug(raw.substr(0, good), true);
    raw.remove_prefix(good);
    if (raw.empty()) break;
    std::size_t bad = valid.error().utf8().error_len.value_or(raw.size());
    for (std::size_t i = 0; i < bad && i < raw.size(); ++i) {
      auto b = static_cast<unsigned char>(raw[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
    raw.remove_prefix(std::min(bad, raw.size()));
  }
  return out + "\"";
}

}  // namespace

std::string abs_from_rel_to_manifest(std::string_view file,
                                     const std::optional<std::string>& manifest_dir) {
  if (!file.empty() && file.front() == '/') return std::string(file);
  if (!manifest_dir) toolkit::panic(std::string(kRequired) + ": NotPresent");
  if (!xdr::validate_utf8(bytes_of(*manifest_dir)).ok()) {
    toolkit::panic(std::string(kRequired) + ": NotUnicode(" + os_str_debug(*manifest_dir) + ")");
  }
  std::string path = *manifest_dir;
  // As a path join: no separator added after one already there, and an
  // empty directory adds none.
  if (!path.empty() && path.back() != '/') path += '/';
  path += file;
  return path;
}

}  // namespace quorvan::macros
