// Bounded byte strings (`StringM<N>`) and lists (`VecM<T, N>`): the bound is
// part of the type and holds from construction on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xdr/codec.hpp"

namespace quorvan::xdr {

// Checks that `bytes` (at most 4,294,967,295 of them, as in any StringM) are
// well-formed UTF-8; on failure reports where the valid prefix ends and how
// long the bad sequence is.
Result<void> validate_utf8(std::span<const uint8_t> bytes);

// Decodes `bytes` as UTF-8, replacing each maximal ill-formed subpart with
// one U+FFFD.
std::string utf8_lossy(std::span<const uint8_t> bytes);

// A byte string of at most N bytes. Any bytes are a valid value; text comes
// only through `to_utf8_string` and `to_utf8_string_lossy`.
template <uint32_t N>
class StringM {
 public:
  // The bound.
  static constexpr size_t kMaxLen = N;

  // The empty string.
  StringM() = default;

  // A copy of a borrowed text, or LengthExceedsMax when it has more than N bytes.
  static Result<StringM> try_from(std::string_view text) { return make(std::string(text)); }
  static Result<StringM> try_from(const char* text) { return try_from(std::string_view(text)); }
  // Takes over an owned text (released on failure).
  static Result<StringM> try_from(std::string&& text) { return make(std::move(text)); }
  // Takes over an owned byte vector (released on failure).
  static Result<StringM> try_from(std::vector<uint8_t>&& bytes) {
    std::vector<uint8_t> owned = std::move(bytes);
    if (!fits(owned.size())) return ErrorKind::LengthExceedsMax;
    return StringM(std::string(owned.begin(), owned.end()));
  }
  // A copy of borrowed bytes.
  static Result<StringM> try_from(std::span<const uint8_t> bytes) {
    if (!fits(bytes.size())) return ErrorKind::LengthExceedsMax;
    return StringM(std::string(bytes.begin(), bytes.end()));
  }

  // Read-only access to the bytes.
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(s_.data()), s_.size()};
  }
  // The same bytes seen as characters (no encoding check).
  std::string_view as_ref() const { return s_; }
  size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }

  // The bytes as text, or Utf8Error when they are not valid UTF-8.
  Result<std::string> to_utf8_string() const {
    QUORVAN_XDR_TRY(validate_utf8(bytes()));
    return s_;
  }
  // The bytes as text with each ill-formed subpart replaced by U+FFFD.
  std::string to_utf8_string_lossy() const { return utf8_lossy(bytes()); }

  bool operator==(const StringM&) const = default;

 private:
  template <class>
  friend struct Codec;
  explicit StringM(std::string s) : s_(std::move(s)) {}
  static constexpr bool fits(size_t n) { return n <= UINT32_MAX && n <= N; }
  static Result<StringM> make(std::string&& s) {
    std::string owned = std::move(s);
    if (!fits(owned.size())) return ErrorKind::LengthExceedsMax;
    return StringM(std::move(owned));
  }

  std::string s_;
};

// A list of at most N elements of T, held by value.
template <class T, uint32_t N>
class VecM {
 public:
  // The empty list.
  VecM() = default;

  // Takes over a list (released on failure), or LengthExceedsMax when it has
  // more than N elements.
  static Result<VecM> try_from(std::vector<T>&& elements) {
    std::vector<T> owned = std::move(elements);
    if (owned.size() > UINT32_MAX || owned.size() > N) return ErrorKind::LengthExceedsMax;
    return VecM(std::move(owned));
  }

  // The bound.
  static constexpr size_t max_len() { return N; }

  // Read-only access to the elements, in order.
  std::span<const T> elements() const { return v_; }
  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  const T& operator[](size_t i) const { return v_[i]; }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

  // For a list of at most one element: a copy of it, or nothing when empty.
  std::optional<T> to_option() const
    requires(N == 1)
  {
    if (v_.empty()) return std::nullopt;
    return v_[0];
  }

  bool operator==(const VecM&) const = default;

 private:
  template <class>
  friend struct Codec;
  explicit VecM(std::vector<T> v) : v_(std::move(v)) {}
  std::vector<T> v_;
};

template <uint32_t N>
struct Codec<StringM<N>> {
  // Length word, then the body and its zero padding. The bound is not tested
  // again; 4 + length + padding bytes are charged.
  template <class W>
  QUORVAN_XDR_HOT static Result<void> write(const StringM<N>& v, Limited<W>& w) {
    return w.with_limited_depth([&v](Limited<W>& w) QUORVAN_XDR_LAMBDA_HOT -> Result<void> {
      const size_t len = v.size();
      if (len > UINT32_MAX) return ErrorKind::LengthExceedsMax;
      QUORVAN_XDR_TRY(Codec<uint32_t>::write(static_cast<uint32_t>(len), w));
      QUORVAN_XDR_TRY(w.consume_len(len));
      QUORVAN_XDR_TRY(w.consume_len(pad_len(len)));
      QUORVAN_XDR_TRY(w.write_all(v.bytes().data(), len));
      static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
      return w.write_all(kZeros, pad_len(len));
    });
  }

  // Checks in this order: length word, bound, budget, body, padding.
  template <class R>
  QUORVAN_XDR_HOT static Result<void> read_into(Limited<R>& r, StringM<N>& out) {
    return r.with_limited_depth([&out](Limited<R>& r) QUORVAN_XDR_LAMBDA_HOT -> Result<void> {
      auto len = Codec<uint32_t>::read(r);
      if (!len.ok()) return len.error();
      if (*len > N) return ErrorKind::LengthExceedsMax;
      const size_t pad = pad_len(*len);
      QUORVAN_XDR_TRY(r.consume_len(*len));
      QUORVAN_XDR_TRY(r.consume_len(pad));
      std::string& body = out.s_;
      body.assign(*len, '\0');
      QUORVAN_XDR_TRY(r.read_exact(reinterpret_cast<uint8_t*>(body.data()), body.size()));
      uint8_t padding[4] = {0, 0, 0, 0};
      QUORVAN_XDR_TRY(r.read_exact(padding, pad));
      for (size_t i = 0; i < pad; ++i) {
        if (padding[i] != 0) return ErrorKind::NonZeroPadding;
      }
      return {};
    });
  }
};

template <class T, uint32_t N>
struct Codec<VecM<T, N>> {
  // Count word, then each element. The bound is not tested again.
  template <class W>
  static Result<void> write(const VecM<T, N>& v, Limited<W>& w) {
    return w.with_limited_depth([&v](Limited<W>& w) -> Result<void> {
      if (v.size() > UINT32_MAX) return ErrorKind::LengthExceedsMax;
      QUORVAN_XDR_TRY(Codec<uint32_t>::write(static_cast<uint32_t>(v.size()), w));
      for (const T& e : v) QUORVAN_XDR_TRY(Codec<T>::write(e, w));
      return {};
    });
  }

  // The count is checked against the bound before any element is read.
  template <class R>
  QUORVAN_XDR_HOT static Result<void> read_into(Limited<R>& r, VecM<T, N>& out) {
    return r.with_limited_depth([&out](Limited<R>& r) QUORVAN_XDR_LAMBDA_HOT -> Result<void> {
      auto count = Codec<uint32_t>::read(r);
      if (!count.ok()) return count.error();
      if (*count > N) return ErrorKind::LengthExceedsMax;
      std::vector<T>& elements = out.v_;
      elements.clear();
      for (uint32_t i = 0; i < *count; ++i) {
        if constexpr (std::is_default_constructible_v<T>) {
          QUORVAN_XDR_TRY(read_xdr_into(r, elements.emplace_back()));
        } else {
          auto e = read_xdr<T>(r);
          if (!e.ok()) return e.error();
          elements.push_back(std::move(*e));
        }
      }
      return {};
    });
  }
};

}  // namespace quorvan::xdr
