// Helpers for unit tests that start from Rust source text.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "toolkit/lexer.hpp"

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

}  // namespace quorvan::toolkit::test_support
