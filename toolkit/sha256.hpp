// SHA-256 over a byte buffer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvan::toolkit {

// The 32-byte digest of `data`.
std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data);

// The digest as 64 lower-case hexadecimal digits, no prefix or separator.
std::string sha256_hex(std::span<const std::uint8_t> data);
std::string sha256_hex(std::string_view data);

}  // namespace quorvan::toolkit
