// Lexer for Rust source text: string values that hold paths or types, code
// templates, and whole files for the expand tool.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// Position of a token in the lexed text: 1-based line, 1-based column in
// characters, and the byte offset.
struct SourcePos {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  std::uint32_t offset = 0;
};

// How the lexed tokens are given spans.
struct LexSpans {
  // When `positions` is null, every token (groups too) gets `span` and no
  // origin. Otherwise the i-th tree in preorder gets span and origin
  // `first_id + i`, and `positions` receives its start position at index
  // `i` (plus, for groups, nothing more: a group's position is its opener).
  SpanId span = kCallSite;
  std::vector<SourcePos>* positions = nullptr;
  SpanId first_id = 1;
};

// Lexes `text` into token trees. Comments are dropped except doc comments,
// which become `#[doc = "..."]` / `#![doc = "..."]` attributes as the
// compiler makes them. Errors (unbalanced delimiters, unterminated literals,
// unknown characters, nesting past kMaxNestingDepth) are compile errors at
// the span given for the text, or at the offending token's id.
Result<TokenStream> lex(std::string_view text, const LexSpans& spans = {});

}  // namespace quorvan::toolkit
