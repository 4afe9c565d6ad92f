// XDR codec machinery: the error type, the budget (`Limits`, `Limited`), the
// byte streams, the codecs of 32-bit integers, the empty value and owned
// pointers, `to_xdr` and the stream iterator `ReadXdrIter`.
//
// Every encoder and decoder is a `Codec<T>` specialisation with
//   static Result<void> write(const T&, Limited<W>&);
// and one of
//   static Result<T> read(Limited<R>&);
//   static Result<void> read_into(Limited<R>&, T& out);  // decodes into `out`
// reached through the free functions `write_xdr`, `read_xdr<T>` and
// `read_xdr_into`. No codec operation throws: failures come back as `Error`
// values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Forces inlining of the small steps every word of a value goes through.
#if defined(__GNUC__) || defined(__clang__)
#define QUORVAN_XDR_HOT __attribute__((always_inline)) inline
#define QUORVAN_XDR_LAMBDA_HOT __attribute__((always_inline))
#else
#define QUORVAN_XDR_LAMBDA_HOT
#define QUORVAN_XDR_HOT inline
#endif

namespace quorvan::xdr {

// ---------------------------------------------------------------------------
// Errors

// Where a UTF-8 validation stopped: the length of the valid prefix, and the
// length of the ill-formed sequence after it (none when the input ends inside
// a sequence that could still have been completed).
struct Utf8Error {
  uint32_t valid_up_to = 0;  // validated texts are StringM bytes: below 2^32
  std::optional<uint8_t> error_len;
  bool operator==(const Utf8Error&) const = default;
};

// "invalid utf-8 sequence of 1 bytes from index 1" or
// "incomplete utf-8 byte sequence from index 1".
std::string to_string(const Utf8Error& e);
// `Utf8Error { valid_up_to: 1, error_len: Some(1) }`.
std::string debug_string(const Utf8Error& e);

// The kind of a stream failure.
enum class IoErrorKind : uint8_t {
  UnexpectedEof,  // an exact read met the end of the input
  WriteZero,      // a writer accepted no more bytes
  OutOfMemory,    // a buffer could not grow
  Other,
};

// A stream failure. Its message is fixed by its kind.
struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  bool operator==(const IoError&) const = default;

  // "failed to fill whole buffer", "failed to write whole buffer",
  // "out of memory" or "other error".
  std::string_view message() const {
    switch (kind) {
      case IoErrorKind::UnexpectedEof: return "failed to fill whole buffer";
      case IoErrorKind::WriteZero: return "failed to write whole buffer";
      case IoErrorKind::OutOfMemory: return "out of memory";
      case IoErrorKind::Other: break;
    }
    return "other error";
  }

  // The failure of an exact read at the end of the input.
  static IoError unexpected_eof() { return {IoErrorKind::UnexpectedEof}; }
  // The failure of a buffer that could not grow.
  static IoError out_of_memory() { return {IoErrorKind::OutOfMemory}; }
};

// The message alone, e.g. "failed to fill whole buffer".
std::string to_string(const IoError& e);
// `Error { kind: UnexpectedEof, message: "failed to fill whole buffer" }`.
std::string debug_string(const IoError& e);

// The members of the codec error, in their fixed order.
enum class ErrorKind : uint8_t {
  Invalid,
  Unsupported,
  LengthExceedsMax,
  LengthMismatch,
  NonZeroPadding,
  Utf8Error,
  InvalidHex,
  Io,
  DepthLimitExceeded,
  LengthLimitExceeded,
};

// The codec error: a member and, for `Utf8Error` and `Io`, its payload. A
// trivially copyable value of 8 bytes.
class Error {
 public:
  Error() = default;
  // A member without payload (do not pass Utf8Error or Io here).
  Error(ErrorKind k) : kind_(k) {}
  // The conversion from a UTF-8 validation error.
  Error(Utf8Error e)
      : kind_(ErrorKind::Utf8Error),
        has_error_len_(e.error_len.has_value()),
        error_len_(e.error_len.value_or(0)),
        valid_up_to_(e.valid_up_to) {}
  // The conversion from a stream failure.
  Error(IoError e) : kind_(ErrorKind::Io), io_kind_(e.kind) {}

  // The member.
  ErrorKind kind() const { return kind_; }
  // The payload of `Utf8Error` (meaningful when kind() == ErrorKind::Utf8Error).
  Utf8Error utf8() const {
    return {valid_up_to_, has_error_len_ ? std::optional<uint8_t>(error_len_) : std::nullopt};
  }
  // The payload of `Io` (meaningful when kind() == ErrorKind::Io).
  IoError io() const { return {io_kind_}; }

  bool operator==(const Error& o) const {
    if (kind_ != o.kind_) return false;
    if (kind_ == ErrorKind::Utf8Error) return utf8() == o.utf8();
    if (kind_ == ErrorKind::Io) return io() == o.io();
    return true;
  }

 private:
  ErrorKind kind_ = ErrorKind::Invalid;
  IoErrorKind io_kind_ = IoErrorKind::Other;
  bool has_error_len_ = false;
  uint8_t error_len_ = 0;
  uint32_t valid_up_to_ = 0;
};

// The display text: "xdr value max length exceeded", ..., or the payload's own.
std::string to_string(const Error& e);
// The debug form: the member's name (`LengthExceedsMax`), or
// `Utf8Error(...)` / `Io(...)` with the payload's debug form.
std::string debug_string(const Error& e);

// ---------------------------------------------------------------------------
// Result

// Either a value or an `Error`. `value()` on an error is a caller bug and
// throws std::bad_optional_access; `*` and `->` do not check.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  // A default value built in place.
  explicit Result(std::in_place_t) : v_(std::in_place) {}
  Result(Error error) : e_(error) {}
  Result(ErrorKind kind) : e_(kind) {}
  Result(IoError error) : e_(error) {}
  Result(Utf8Error error) : e_(error) {}

  // Whether this holds a value.
  bool ok() const { return v_.has_value(); }
  explicit operator bool() const { return ok(); }

  // The value (checked).
  T& value() & { return v_.value(); }
  const T& value() const& { return v_.value(); }
  T&& value() && { return std::move(v_).value(); }
  // The value (precondition: ok()).
  T& operator*() & { return *v_; }
  const T& operator*() const& { return *v_; }
  T&& operator*() && { return *std::move(v_); }
  T* operator->() { return &*v_; }
  const T* operator->() const { return &*v_; }

  // The error (meaningful when !ok()).
  const Error& error() const { return e_; }

 private:
  Error e_;
  std::optional<T> v_;
};

// Success without a value, or an `Error`. As small as an `Error` alone.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() : e_(kOk) {}
  Result(Error error) : e_(error) {}
  Result(ErrorKind kind) : e_(kind) {}
  Result(IoError error) : e_(error) {}
  Result(Utf8Error error) : e_(error) {}

  // Whether this is a success.
  bool ok() const { return e_.kind() == kOk; }
  explicit operator bool() const { return ok(); }
  // The error (precondition: !ok()).
  const Error& error() const { return e_; }

 private:
  // Not a member of ErrorKind: marks success.
  static constexpr ErrorKind kOk = static_cast<ErrorKind>(0xFF);
  Error e_;
};

// Returns the error of a failed `Result<void>` expression from the enclosing
// function.
#define QUORVAN_XDR_TRY(expr)                   \
  do {                                          \
    auto quorvan_xdr_r_ = (expr);               \
    if (!quorvan_xdr_r_.ok()) return quorvan_xdr_r_.error(); \
  } while (0)

// ---------------------------------------------------------------------------
// Budget

// The codec budget: nesting levels and bytes still allowed. Every caller in
// the system passes depth 500 and len 16,777,216.
struct Limits {
  uint32_t depth = 0;
  size_t len = 0;
  bool operator==(const Limits&) const = default;
};

// A stream with its budget. Raw stream operations pass through to `inner`
// unchanged and uncharged; only `consume_len` and `with_limited_depth` touch
// `limits`.
template <class S>
struct Limited {
  S inner;
  Limits limits;

  // Takes over the stream.
  Limited(S stream, Limits l) : inner(std::move(stream)), limits(l) {}

  // Draws n bytes from the budget, or fails with LengthLimitExceeded leaving
  // it unchanged.
  QUORVAN_XDR_HOT Result<void> consume_len(size_t n) {
    if (n > limits.len) return ErrorKind::LengthLimitExceeded;
    limits.len -= n;
    return {};
  }

  // Runs f(*this) one level deeper. At depth 0 fails with DepthLimitExceeded
  // without running f. The level is given back whatever f returns.
  template <class F>
  QUORVAN_XDR_HOT auto with_limited_depth(F&& f) -> decltype(f(*this)) {
    if (limits.depth == 0) return ErrorKind::DepthLimitExceeded;
    --limits.depth;
    auto result = f(*this);
    if (limits.depth != UINT32_MAX) ++limits.depth;
    return result;
  }

  // Pass-through stream operations (available when `S` has them).
  QUORVAN_XDR_HOT Result<void> write_all(const uint8_t* data, size_t n) {
    return inner.write_all(data, n);
  }
  QUORVAN_XDR_HOT Result<void> read_exact(uint8_t* out, size_t n) {
    return inner.read_exact(out, n);
  }
  Result<std::span<const uint8_t>> fill_buf() { return inner.fill_buf(); }
};

// ---------------------------------------------------------------------------
// Streams

// A writer appending to a byte vector that it owns.
class VecWriter {
 public:
  // Appends all n bytes; fails only when the vector cannot grow.
  QUORVAN_XDR_HOT Result<void> write_all(const uint8_t* data, size_t n) {
    if (buf_.size() - size_ < n) {
      auto r = grow(n);
      if (!r.ok()) return r;
    }
    if (n) std::memcpy(buf_.data() + size_, data, n);
    size_ += n;
    return {};
  }
  // The bytes written so far.
  std::span<const uint8_t> bytes() const { return {buf_.data(), size_}; }
  // Takes the bytes written, leaving the writer empty.
  std::vector<uint8_t> take() {
    buf_.resize(size_);
    size_ = 0;
    return std::move(buf_);
  }

 private:
  // Makes room for n more bytes, doubling the buffer.
  [[gnu::noinline]] Result<void> grow(size_t n) {
    if (n > buf_.max_size() - size_) return IoError::out_of_memory();
    size_t want = buf_.size() < 128 ? 256 : buf_.size() * 2;
    if (want < size_ + n || want > buf_.max_size()) want = size_ + n;
    try {
      buf_.resize(want);
    } catch (const std::bad_alloc&) {
      return IoError::out_of_memory();
    } catch (const std::length_error&) {
      return IoError::out_of_memory();
    }
    return {};
  }

  std::vector<uint8_t> buf_;  // written bytes, then spare room
  size_t size_ = 0;
};

// A reader over a borrowed byte slice with a read position.
class SliceReader {
 public:
  explicit SliceReader(std::span<const uint8_t> data) : data_(data) {}

  // Copies up to n bytes; 0 at the end of the input.
  Result<size_t> read(uint8_t* out, size_t n) {
    size_t k = n < remaining() ? n : remaining();
    if (k) std::memcpy(out, data_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  // Copies exactly n bytes. When fewer remain, consumes them all and fails
  // with UnexpectedEof.
  Result<void> read_exact(uint8_t* out, size_t n) {
    if (n > remaining()) {
      pos_ = data_.size();
      return IoError::unexpected_eof();
    }
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return {};
  }
  // The unread bytes, without consuming them.
  Result<std::span<const uint8_t>> fill_buf() { return data_.subspan(pos_); }
  // Bytes not yet read.
  size_t remaining() const { return data_.size() - pos_; }
  // The read position.
  size_t position() const { return pos_; }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// A buffered reader over a borrowed reader `R` (which must outlive it), with a
// buffer of 8,192 bytes and a look-ahead (`fill_buf`).
template <class R>
class BufReader {
 public:
  static constexpr size_t kCapacity = 8192;

  explicit BufReader(R& inner) : inner_(&inner), buf_(new uint8_t[kCapacity]) {}

  // Fills the buffer when it is empty and shows the buffered bytes without
  // consuming them; empty at the end of the stream.
  Result<std::span<const uint8_t>> fill_buf() {
    if (pos_ == filled_) {
      auto r = inner_->read(buf_.get(), kCapacity);
      if (!r.ok()) return r.error();
      pos_ = 0;
      filled_ = *r;
    }
    return std::span<const uint8_t>(buf_.get() + pos_, filled_ - pos_);
  }

  // Copies up to n bytes, refilling from the inner reader as needed.
  Result<size_t> read(uint8_t* out, size_t n) {
    if (pos_ == filled_ && n >= kCapacity) return inner_->read(out, n);
    auto avail = fill_buf();
    if (!avail.ok()) return avail.error();
    size_t k = n < avail->size() ? n : avail->size();
    if (k) std::memcpy(out, avail->data(), k);
    pos_ += k;
    return k;
  }

  // Copies exactly n bytes. When the input ends first, what was read is
  // consumed and the read fails with UnexpectedEof.
  QUORVAN_XDR_HOT Result<void> read_exact(uint8_t* out, size_t n) {
    if (filled_ - pos_ >= n) {
      if (n) std::memcpy(out, buf_.get() + pos_, n);
      pos_ += n;
      return {};
    }
    return read_exact_slow(out, n);
  }

 private:
  [[gnu::noinline]] Result<void> read_exact_slow(uint8_t* out, size_t n) {
    while (n > 0) {
      auto r = read(out, n);
      if (!r.ok()) return r.error();
      if (*r == 0) return IoError::unexpected_eof();
      out += *r;
      n -= *r;
    }
    return {};
  }

  R* inner_;
  std::unique_ptr<uint8_t[]> buf_;
  size_t pos_ = 0;
  size_t filled_ = 0;
};

// ---------------------------------------------------------------------------
// Codec entry points

// The codec of one type; specialised per type.
template <class T>
struct Codec;

// Encodes `value` into the writer, drawing on its budget.
template <class T, class W>
QUORVAN_XDR_HOT Result<void> write_xdr(const T& value, Limited<W>& w) {
  return Codec<T>::write(value, w);
}

// Decodes into `out` (left unspecified on failure), drawing on the reader's
// budget.
template <class T, class R>
QUORVAN_XDR_HOT Result<void> read_xdr_into(Limited<R>& r, T& out) {
  if constexpr (requires { Codec<T>::read_into(r, out); }) {
    return Codec<T>::read_into(r, out);
  } else {
    auto v = Codec<T>::read(r);
    if (!v.ok()) return v.error();
    out = std::move(*v);
    return {};
  }
}

// Decodes one `T` from the reader, drawing on its budget.
template <class T, class R>
Result<T> read_xdr(Limited<R>& r) {
  if constexpr (requires { Codec<T>::read(r); }) {
    return Codec<T>::read(r);
  } else {
    T v{};
    auto res = Codec<T>::read_into(r, v);
    if (!res.ok()) return res.error();
    return Result<T>(std::move(v));
  }
}

// The number of zero bytes after a body of `len` bytes: 0 to 3.
constexpr size_t pad_len(size_t len) { return (4 - len % 4) % 4; }

// The payload of a union alternative that carries nothing: no bytes, no
// level, no budget. It has no decoder.
struct Empty {
  bool operator==(const Empty&) const = default;
};

template <>
struct Codec<Empty> {
  template <class W>
  static Result<void> write(const Empty&, Limited<W>&) {
    return {};
  }
};

template <>
struct Codec<uint32_t> {
  template <class W>
  QUORVAN_XDR_HOT static Result<void> write(uint32_t v, Limited<W>& w) {
    return w.with_limited_depth([v](Limited<W>& w) QUORVAN_XDR_LAMBDA_HOT -> Result<void> {
      QUORVAN_XDR_TRY(w.consume_len(4));
      const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
      return w.write_all(b, 4);
    });
  }
  template <class R>
  QUORVAN_XDR_HOT static Result<uint32_t> read(Limited<R>& r) {
    return r.with_limited_depth([](Limited<R>& r) QUORVAN_XDR_LAMBDA_HOT -> Result<uint32_t> {
      QUORVAN_XDR_TRY(r.consume_len(4));
      uint8_t b[4];
      QUORVAN_XDR_TRY(r.read_exact(b, 4));
      return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) |
             uint32_t(b[3]);
    });
  }
};

template <>
struct Codec<int32_t> {
  template <class W>
  QUORVAN_XDR_HOT static Result<void> write(int32_t v, Limited<W>& w) {
    return Codec<uint32_t>::write(static_cast<uint32_t>(v), w);
  }
  template <class R>
  QUORVAN_XDR_HOT static Result<int32_t> read(Limited<R>& r) {
    return r.with_limited_depth([](Limited<R>& r) QUORVAN_XDR_LAMBDA_HOT -> Result<int32_t> {
      QUORVAN_XDR_TRY(r.consume_len(4));
      uint8_t b[4];
      QUORVAN_XDR_TRY(r.read_exact(b, 4));
      return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) |
                                  (uint32_t(b[2]) << 8) | uint32_t(b[3]));
    });
  }
};

// ---------------------------------------------------------------------------
// Owned pointer

// A value on the heap with exactly one owner. Copies are deep. It encodes as
// its pointee and takes one depth level of its own. A moved-from Box is empty
// and may only be assigned or destroyed (encoding it fails with Invalid).
template <class T>
class Box {
 public:
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  // The pointee, or null for a moved-from Box.
  const T* get() const { return p_.get(); }

  // Compares the pointees.
  bool operator==(const Box& o) const {
    if (!p_ || !o.p_) return p_ == o.p_;
    return *p_ == *o.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

template <class T>
struct Codec<Box<T>> {
  template <class W>
  static Result<void> write(const Box<T>& v, Limited<W>& w) {
    return w.with_limited_depth([&v](Limited<W>& w) -> Result<void> {
      if (v.get() == nullptr) return ErrorKind::Invalid;
      return Codec<T>::write(*v, w);
    });
  }
  // The pointee is moved to the heap only after it decoded.
  template <class R>
  static Result<Box<T>> read(Limited<R>& r) {
    return r.with_limited_depth([](Limited<R>& r) -> Result<Box<T>> {
      auto inner = read_xdr<T>(r);
      if (!inner.ok()) return inner.error();
      return Box<T>(std::move(*inner));
    });
  }
};

// ---------------------------------------------------------------------------
// Whole values and streams

// Encodes `value` into a new byte vector under `limits`. On failure no bytes
// are returned. `to_xdr` itself takes no depth level.
template <class T>
Result<std::vector<uint8_t>> to_xdr(const T& value, Limits limits) {
  try {
    Limited<VecWriter> w(VecWriter{}, limits);
    auto r = write_xdr(value, w);
    if (!r.ok()) return r.error();
    return w.inner.take();
  } catch (const std::bad_alloc&) {
    return IoError::out_of_memory();
  }
}

// Decodes consecutive `S` values from a borrowed stream `R` through a
// buffered reader, under one budget for all of them: `len` is drawn down
// across values, `depth` comes back after each. Each value takes one level
// more than its own `read_xdr`. The iterator keeps no ended or failed state:
// after a failure the next call starts at the stream's current position.
template <class R, class S>
class ReadXdrIter {
 public:
  // `stream` must outlive the iterator.
  ReadXdrIter(R& stream, Limits limits) : reader_(BufReader<R>(stream), limits) {}

  // Nothing at a clean end of the stream (between two values); otherwise the
  // next value or the error that stopped it.
  std::optional<Result<S>> next() {
    std::optional<Result<S>> item;  // the one return value, built in place
    try {
      auto avail = reader_.fill_buf();
      if (!avail.ok()) {
        item.emplace(avail.error());
      } else if (!avail->empty()) {
        item.emplace(std::in_place);
        auto res = reader_.with_limited_depth(
            [&item](Limited<BufReader<R>>& r) { return read_xdr_into(r, item->value()); });
        if (!res.ok()) *item = Result<S>(res.error());
      }
    } catch (const std::bad_alloc&) {
      item.emplace(IoError::out_of_memory());
    }
    return item;
  }

  // The iterator's own budget, as drawn down so far.
  const Limits& limits() const { return reader_.limits; }

 private:
  Limited<BufReader<R>> reader_;
};

// An iterator of `S` values over `reader.inner` with a copy of its limits;
// the caller's `Limited` is neither read through nor drawn down.
template <class S, class R>
ReadXdrIter<R, S> read_xdr_iter(Limited<R>& reader) {
  return ReadXdrIter<R, S>(reader.inner, reader.limits);
}

}  // namespace quorvan::xdr
