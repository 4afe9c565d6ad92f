/*
 * Builds CompileErrors from spans or token ranges and turns them into `::core::compile_error!`
 * invocations, one per error in list order, while panic() leaves by throwing.
 */
#include "toolkit/error.hpp"

namespace quorvan::toolkit {

CompileError error_at(SpanId span, std::string message) {
  return CompileError{std::move(message), span, span};
}

CompileError error_over(SpanId start, SpanId end, std::string message) {
  return CompileError{std::move(message), start, end};
}

CompileError error_over(const TokenStream& tokens, std::string message) {
  // front() and back() need at least one token.
  if (tokens.empty()) return error_at(kCallSite, std::move(message));
  return CompileError{std::move(message), tokens.front().span, tokens.back().span};
}

TokenStream to_compile_error(const CompileError& e) {
  TokenStream out;
  push_punct(out, "::", e.start);
  out.push_back(make_ident("core", e.start));
  push_punct(out, "::", e.start);
  out.push_back(make_ident("compile_error", e.start));
  out.push_back(make_punct('!', Spacing::Alone, e.start));
  // Braces let the invocation stand as an item or a statement without a closing semicolon, so
  // several can follow one another.
  out.push_back(make_group(Delimiter::Brace, {make_str_literal(e.message, e.end)}, e.end));
  return out;
}

TokenStream to_compile_errors(const Errors& errors) {
  TokenStream out;
  for (const auto& e : errors) append(out, to_compile_error(e));
  return out;
}

void panic(std::string message) { throw Panic{std::move(message)}; }

}  // namespace quorvan::toolkit
