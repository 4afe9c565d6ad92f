// Helpers of the unit tests of the contract-function derivations.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "macros/syn_ext.hpp"
#include "toolkit/error.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros::fns_testing {

using toolkit::SpanId;
using toolkit::TokenStream;
using toolkit::TokenTree;

inline TokenStream tokens(std::string_view text) {
  return toolkit::test_support::lex_with_ids(text);
}

using toolkit::test_support::compact;

// The span of the n-th tree (from 0, preorder) whose text is `text`; groups
// are named by their opening delimiter.
inline SpanId span_of(const TokenStream& ts, std::string_view text, int n = 0) {
  std::function<const TokenTree*(const TokenStream&)> walk =
      [&](const TokenStream& s) -> const TokenTree* {
    for (const TokenTree& t : s) {
      std::string key = t.text;
      if (t.is_group()) {
        key = t.delimiter == toolkit::Delimiter::Parenthesis ? "("
              : t.delimiter == toolkit::Delimiter::Bracket   ? "["
              : t.delimiter == toolkit::Delimiter::Brace     ? "{"
                                                             : "";
      }
      if (key == text && n-- == 0) return &t;
      if (t.is_group()) {
        if (const TokenTree* found = walk(t.stream())) return found;
      }
    }
    return nullptr;
  };
  const TokenTree* t = walk(ts);
  if (t == nullptr) {
    ADD_FAILURE() << "no tree " << text;
    return 0;
  }
  return t->span;
}

// An impl block or trait, parsed; its stream must outlive the result.
inline HasFnsItem parsed(const TokenStream& ts) {
  auto r = parse_has_fns_item(ts);
  EXPECT_TRUE(r.ok()) << toolkit::print(ts) << ": " << (r.ok() ? "" : r.errors().front().message);
  return r.ok() ? std::move(*r) : HasFnsItem{};
}

// The message of the panic that `f` raises, or "" when it returns.
inline std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const toolkit::Panic& p) {
    return p.message;
  }
  return "";
}

// An error as text: message and span range, for comparing lists of them.
inline std::string show(const toolkit::CompileError& e) {
  return e.message + " @" + std::to_string(e.start) + ".." + std::to_string(e.end);
}
inline std::vector<std::string> show(const toolkit::Errors& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(show(e));
  return out;
}

}  // namespace quorvan::macros::fns_testing
