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
  Result(CompileError e) : v_(Errors{std::move(e)}) {}
  Result(Errors e) : v_(std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  Errors& errors() { return std::get<1>(v_); }
  const Errors& errors() const { return std::get<1>(v_); }

 private:
  std::variant<T, Errors> v_;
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
