// SHA-256 (FIPS 180-4) over bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvan::toolkit {

// The 32-byte digest of `data`.
std::array<std::uint8_t, 32> sha256(std::string_view data);

// The digest of `data` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view data);

}  // namespace quorvan::toolkit
