// Lexer for Rust source text: string values that hold paths or types, code
// templates, and whole files for the expand tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// Lexes a whole source file as the compiler reads one: as `lex`, and a first
// line starting with `#!` is skipped unless what follows the `#!` (past
// blanks and plain comments) is a `[`, as in `#![no_std]`; identifiers and
// lifetimes are NFC-normalised. Positions still count from the file's start,
// so a skipped `#!` line is line 1.
Result<TokenStream> lex_file(std::string_view text, const LexSpans& spans = {});

// A text lexed into a flat array, as the token builder reads its templates:
// the trees in preorder, a group followed by its content, with their texts
// in one buffer (no tree objects, no group contents to allocate).
struct FlatToken {
  TokenKind kind = TokenKind::Punct;
  Spacing spacing = Spacing::Alone;          // Punct
  Delimiter delimiter = Delimiter::None;     // Group
  std::uint32_t end = 0;                     // Group: the position just past its content
  std::uint32_t offset = 0;                  // the text (Ident, Punct, Literal) in `chars`
  std::uint32_t size = 0;
};

struct FlatTokens {
  std::vector<FlatToken> tokens;
  std::string chars;
  std::string_view text(const FlatToken& t) const { return {chars.data() + t.offset, t.size}; }
};

// Lexes `text` as `lex` does (literals are Verbatim), into `out`. Returns the
// first error, if any.
std::optional<CompileError> lex_flat(std::string_view text, FlatTokens& out);

}  // namespace quorvan::toolkit
