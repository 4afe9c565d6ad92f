// User errors as values, and the panic that stops an expansion.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// A message over a range of input tokens. Emitted as
// `::core::compile_error! { "message" }`, the tokens before the group at
// `start`, the group at `end`, so that the compiler underlines the range.
struct CompileError {
  std::string message;
  SpanId start = kCallSite;
  SpanId end = kCallSite;
};

CompileError error_at(SpanId span, std::string message);
CompileError error_over(SpanId start, SpanId end, std::string message);
// An error spanning the first and last token of `tokens` (call site if empty).
CompileError error_over(const TokenStream& tokens, std::string message);

// Several errors, reported one by one in their order.
using Errors = std::vector<CompileError>;

// The compile-error tokens of one error, and of several.
TokenStream to_compile_error(const CompileError& e);
TokenStream to_compile_errors(const Errors& errors);

// Either a value or the compile errors that replace it.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(CompileError e) { e_.push_back(std::move(e)); }
  Result(Errors e) : e_(std::move(e)) {}

  bool ok() const { return v_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return v_ ? *v_ : fail<T&>(); }
  const T& value() const { return v_ ? *v_ : fail<const T&>(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  Errors& errors() { return v_ ? fail<Errors&>() : e_; }
  const Errors& errors() const { return v_ ? fail<const Errors&>() : e_; }

 private:
  // The wrong one of value() and errors(): a caller bug.
  template <class R>
  [[noreturn]] static R fail() { throw std::bad_variant_access(); }
  // A value, or none and the errors. Two plain members instantiate far less
  // than a variant in every file that names a Result.
  std::optional<T> v_;
  Errors e_;
};

// A panic of the expansion: thrown, caught at the entry, and reported by the
// compiler as a proc-macro panic with this message.
struct Panic {
  std::string message;
};

[[noreturn]] void panic(std::string message);

// The bound on every recursive walk over input (nested groups, types,
// expressions). Past it the walk reports a compile error at the token where
// the bound is passed.
inline constexpr int kMaxNestingDepth = 1000;
inline constexpr const char* kNestingTooDeep = "nesting too deep: more than 1000 levels";

}  // namespace quorvan::toolkit
