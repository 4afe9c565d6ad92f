// Helpers shared by the codec's unit tests.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xdr/xdr.hpp"

namespace quorvan::xdr::testing {

// The budget every caller in the system passes.
inline constexpr Limits kDefault{500, 16777216};

// Bytes from hexadecimal text; blanks, commas and bars are ignored.
inline std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2 + 1);
  int hi = -1;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// Concatenation of byte vectors.
inline std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The XDR form of a byte string: length word, body, zero padding.
inline std::vector<uint8_t> xstr(std::string_view s) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  std::vector<uint8_t> out;
  out.reserve(4 + s.size() + 3);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  for (char c : s) out.push_back(static_cast<uint8_t>(c));
  for (size_t i = 0; i < pad_len(s.size()); ++i) out.push_back(0);
  return out;
}

// One unsigned 32-bit word.
inline std::vector<uint8_t> word(uint32_t n) {
  return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
}

// Decodes one T from `bytes`; `rest` receives the number of unread bytes.
template <class T>
Result<T> decode(const std::vector<uint8_t>& bytes, Limits limits = kDefault,
                 size_t* rest = nullptr) {
  Limited<SliceReader> r(SliceReader(bytes), limits);
  auto v = read_xdr<T>(r);
  if (rest) *rest = r.inner.remaining();
  return v;
}

// A StringM from text known to fit.
template <uint32_t N>
StringM<N> sm(std::string_view s) {
  return StringM<N>::try_from(s).value();
}

// A VecM from elements known to fit.
template <class T, uint32_t N>
VecM<T, N> vm(std::vector<T> v) {
  return VecM<T, N>::try_from(std::move(v)).value();
}

}  // namespace quorvan::xdr::testing
