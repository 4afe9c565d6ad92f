// Helpers for unit tests that start from Rust source text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/lexer.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::toolkit::test_support {

// Lexes `text` giving every tree its own span id (1, 2, ... in preorder), as
// the compiler's input arrives; a text that does not lex fails the test.
inline TokenStream lex_with_ids(std::string_view text) {
  std::vector<SourcePos> positions;
  LexSpans spans;
  spans.positions = &positions;
  auto r = lex(text, spans);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : TokenStream{};
}

// `text` without blanks (it need not be whole tokens).
inline std::string squeezed(std::string_view text) {
  std::string s(text);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Printed tokens without blanks, so that spacing does not matter.
inline std::string compact(const TokenStream& ts) { return squeezed(print(ts)); }
inline std::string compact(std::string_view text) { return compact(lex_with_ids(text)); }

}  // namespace quorvan::toolkit::test_support
