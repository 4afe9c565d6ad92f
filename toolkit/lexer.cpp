/*
 * Turns Rust source text into token trees, either as nested streams with spans or as a flat
 * preorder list over one character buffer. The text is first normalized and checked as UTF-8; then
 * a loop skips trivia, looks at the next character and calls the matching scanner, which advances
 * the shared cursor `i_` and pushes its tokens. Open groups wait on a stack, and trees are
 * numbered as they start, so spans and positions follow preorder. The first error ends the run.
 * Flat lexing tries a quick scanner first and starts over with the general lexer when that one
 * declines.
 */
#include "toolkit/lexer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "toolkit/literal.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::toolkit {

namespace {

// Classes of ASCII characters, looked up by byte.
constexpr unsigned char kWordChar = 1;  // letters, digits, `_`
constexpr unsigned char kOpChar = 2;    // punctuation that makes a Punct
// Bytes from 0x80 up keep class 0, so the byte tests below are false for any part of a non-ASCII
// character and callers must decode it to classify it. Quotes, delimiters, the backslash and the
// backtick have no class either.
constexpr std::array<unsigned char, 256> kCharClass = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 128; ++c) {
    if (c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      t[c] = kWordChar;
    }
  }
  for (char c : std::string_view("=<>!~+-*/%^&|@.,;:#$?")) {
    t[static_cast<unsigned char>(c)] = kOpChar;
  }
  return t;
}();

bool is_op_char(char c) { return kCharClass[static_cast<unsigned char>(c)] & kOpChar; }

// Whitespace as the compiler's lexer knows it (Pattern_White_Space).
bool is_rust_white_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029;
}

bool is_ident_start(char32_t c) { return c == '_' || is_xid_start(c); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ascii_word(char c) { return kCharClass[static_cast<unsigned char>(c)] & kWordChar; }

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Expects one of the three opening delimiters: whatever is neither `(` nor `[` is taken as `{`.
char closer_of(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

Delimiter delimiter_of(char open) {
  return open == '(' ? Delimiter::Parenthesis : open == '[' ? Delimiter::Bracket : Delimiter::Brace;
}

// How a character appears in a message: printable ones as they are,
// others as a Unicode escape.
std::string show_char(char32_t c) {
  std::string s;
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || is_rust_white_space(c)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    // Builds the digits from the lowest up, each put in front: 0x200E gives E, 0E, 00E, 200E. The
    // `hex.empty()` test makes U+0000 come out as `0` instead of as empty braces.
    for (char32_t v = c; v != 0 || hex.empty(); v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    return "\\u{" + hex + "}";
  }
  encode_utf8(c, s);
  return s;
}

// The string literal the compiler makes of a doc comment's text: every
// character escaped as by char::escape_debug.
std::string doc_literal(std::string_view text) {
  return "\"" + escape_debug(text, true) + "\"";
}

// A group that is open but not yet closed. Nested lexing gathers the contents in `children`; flat
// lexing appends them to the shared list and needs just the position of the group's own entry to
// fill in its end later.
struct Frame {
  char open;
  std::size_t index;  // preorder index of the group
  TokenStream children;  // unused when lexing flat
  std::size_t at = 0;    // flat: the group's position in the flat trees
};

// Holds the state of one pass over one text. The cursor, the tree count and the group stack are
// not reset by `run`, so each text needs its own instance.
class Lexer {
 public:
  // The text is copied while being normalized, so it need not outlive the constructor, but `spans`
  // is kept by reference and `flat` by pointer, and both must live until `run` returns.
  Lexer(std::string_view text, const LexSpans& spans, FlatTokens* flat = nullptr,
        bool file = false)
      : spans_(spans), flat_(flat), file_(file) {
    normalize(text);
  }

  Result<TokenStream> run();

 private:
  // Input with a leading byte-order mark dropped and CR LF made LF; the
  // offsets of removed bytes are kept so positions refer to the original.
  void normalize(std::string_view text);
  // Maps an offset in the normalized text back to the caller's text by adding the byte-order mark
  // and each CR dropped at or before it.
  std::uint32_t original_offset(std::size_t at) const;

  SourcePos pos_at(std::size_t at);
  // Past the end this gives a NUL, which matches no character the scanners look for, so they can
  // look ahead without a bounds check.
  char peek(std::size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
  char32_t peek_char(std::size_t at) const {
    std::size_t j = at;
    return at < s_.size() ? decode_utf8(s_, j) : 0;
  }
  // Unlike `peek_char`, this does not test the bound: `at` must be inside the text.
  std::size_t char_len(std::size_t at) const {
    std::size_t j = at;
    decode_utf8(s_, j);
    return j - at;
  }

  // Index, span and origin for the next tree in preorder, starting at `at`.
  std::size_t next_index(std::size_t at);
  // With a position table, each tree has a span of its own, `first_id` plus its preorder index;
  // without one, all trees share the single given span.
  SpanId span_of(std::size_t index) const {
    return spans_.positions ? spans_.first_id + static_cast<SpanId>(index) : spans_.span;
  }
  void stamp(TokenTree& t, std::size_t index) const {
    t.span = span_of(index);
    t.origin = spans_.positions ? t.span : 0;
  }
  // Takes a fresh index, even though no tree is pushed, so that the error's position is recorded
  // in the table and its span can be resolved like a token's.
  CompileError error(std::size_t at, std::string message) {
    return error_at(span_of(next_index(at)), std::move(message));
  }
  // For an error on a tree that is already numbered: it reuses that tree's span and records
  // nothing new.
  CompileError error_at_index(std::size_t index, std::string message) const {
    return error_at(span_of(index), std::move(message));
  }
  // The stream that new trees join: the innermost open group's children, or the top level when no
  // group is open. The reference goes stale once a group is opened or closed.
  TokenStream& out() { return stack_.empty() ? top_ : stack_.back().children; }
  // Flat: a token of `kind` with `text`.
  FlatToken& flat_token(TokenKind kind, std::string_view text) {
    // The text is copied into `chars` and the token keeps just offset and size, because some
    // texts, such as the literal made from a doc comment, do not occur in the input. The returned
    // reference holds until the next token is added.
    FlatToken& t = flat_->tokens.emplace_back();
    t.kind = kind;
    t.offset = static_cast<std::uint32_t>(flat_->chars.size());
    t.size = static_cast<std::uint32_t>(text.size());
    flat_->chars.append(text);
    return t;
  }
  // Flat tokens carry no span, so `index` is unused there; their place in the list already gives
  // the preorder.
  void push(TokenTree t, std::size_t index) {
    if (flat_) {
      flat_token(t.kind, t.text);
      return;
    }
    stamp(t, index);
    out().push_back(std::move(t));
  }
  // A new tree of `kind` at the end of the current stream.
  TokenTree& emplace(TokenKind kind, std::size_t index) {
    TokenTree& t = out().emplace_back();
    t.kind = kind;
    stamp(t, index);
    return t;
  }
  void push_punct(char c, Spacing spacing, std::size_t index) {
    if (flat_) {
      flat_token(TokenKind::Punct, std::string_view(&c, 1)).spacing = spacing;
      return;
    }
    TokenTree& t = emplace(TokenKind::Punct, index);
    t.text.assign(1, c);
    t.spacing = spacing;
  }
  void push_ident(std::string_view text, std::size_t index) {
    if (flat_) {
      flat_token(TokenKind::Ident, text);
      return;
    }
    std::string& out = emplace(TokenKind::Ident, index).text;
    // Identifiers are brought to Unicode NFC form only when a whole source file is lexed; in the
    // other modes they keep their spelling. ASCII text is already in that form and skips the work.
    if (file_ && !is_ascii(text)) {
      out = nfc(text);
    } else {
      out.assign(text.data(), text.size());
    }
  }
  // Opens a group of preorder index `index` (the caller checks the depth),
  // and closes the innermost one.
  void open_group(char open, std::size_t index) {
    std::size_t at = 0;
    if (flat_) {
      at = flat_->tokens.size();
      flat_token(TokenKind::Group, {}).delimiter = delimiter_of(open);
    }
    // The frame stores a position and not a reference to the flat token, since the list may
    // reallocate as the contents are added.
    stack_.push_back(Frame{open, index, {}, at});
  }
  void close_group() {
    // The frame leaves the stack before the finished group is pushed, so that the group lands in
    // its parent's children and not in its own.
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    if (flat_) {
      // `end` is one past the group's last descendant. An empty group at position 3 gets 4, and
      // with two plain tokens inside it gets 6, so a reader can step over the whole group by
      // jumping to `end`.
      flat_->tokens[f.at].end = static_cast<std::uint32_t>(flat_->tokens.size());
      return;
    }
    // The group is stamped with the index taken when it was opened, which keeps the numbering in
    // preorder though it is built last: in `(a b)` the group is 0, `a` is 1 and `b` is 2.
    push(make_group(delimiter_of(f.open), std::move(f.children)), f.index);
  }

  void skip_ident_continue();
  std::size_t shebang_end() const;
  std::optional<CompileError> skip_trivia();
  std::optional<CompileError> doc_comment(std::size_t start, bool inner, std::string_view text);
  std::optional<CompileError> ident_or_prefixed(std::size_t start);
  std::optional<CompileError> quoted(std::size_t start, std::size_t quote_at, LiteralKind kind);
  std::optional<CompileError> raw_quoted(std::size_t start, std::size_t r_at, LiteralKind kind);
  std::optional<CompileError> number(std::size_t start);
  std::optional<CompileError> quote_mark(std::size_t start);
  std::optional<CompileError> literal_suffix_and_push(std::size_t start, std::size_t body_end,
                                                      LiteralKind kind);

  std::string s_;
  std::uint32_t base_ = 0;             // bytes dropped at the start
  // Ascending, as the text is normalized from front to back; `original_offset` relies on this for
  // its binary search.
  std::vector<std::size_t> dropped_;   // normalized offsets where a CR was dropped
  const LexSpans& spans_;
  FlatTokens* flat_;
  bool file_;  // a whole source file (see lex_file)
  std::size_t i_ = 0;
  std::size_t count_ = 0;  // trees numbered so far
  bool space_before_ = true;
  std::vector<Frame> stack_;
  TokenStream top_;

  // Incremental position cursor.
  std::size_t cur_at_ = 0;
  SourcePos cur_pos_;
};

void Lexer::normalize(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    base_ = 3;
  }
  s_.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    std::size_t cr = text.find('\r', k);
    // Copies everything up to the next CR in one piece, so text without any CR is appended in a
    // single step.
    if (cr == std::string_view::npos) cr = text.size();
    s_.append(text.data() + k, cr - k);
    k = cr;
    if (k == text.size()) break;
    if (k + 1 < text.size() && text[k + 1] == '\n') {
      // Records where the LF is about to land. A CR not followed by LF is kept, so in CR CR LF
      // just the second CR goes.
      dropped_.push_back(s_.size());
    } else {
      s_ += '\r';
    }
    ++k;
  }
}

std::uint32_t Lexer::original_offset(std::size_t at) const {
  // Counts the CRs dropped at or before `at`. For `a`, CR, LF, `b` the normalized text is `a`, LF,
  // `b` with a drop recorded at 1, so `b` at 2 maps to 2 + 1 = 3.
  auto n = std::upper_bound(dropped_.begin(), dropped_.end(), at) - dropped_.begin();
  return static_cast<std::uint32_t>(at + static_cast<std::size_t>(n) + base_);
}

SourcePos Lexer::pos_at(std::size_t at) {
  // The cursor moves forward only, which keeps the total cost linear for tokens asked in order; an
  // earlier position starts the scan again from the top.
  if (at < cur_at_) {
    cur_at_ = 0;
    cur_pos_ = SourcePos{};
  }
  while (cur_at_ < at && cur_at_ < s_.size()) {
    unsigned char c = static_cast<unsigned char>(s_[cur_at_]);
    if (c == '\n') {
      ++cur_pos_.line;
      // Columns count characters, not bytes: UTF-8 continuation bytes (binary 10xxxxxx) do not
      // advance the column, so a two-byte letter takes one.
      cur_pos_.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++cur_pos_.column;
    }
    ++cur_at_;
  }
  SourcePos p = cur_pos_;
  p.offset = original_offset(at);
  return p;
}

// Must be called once per tree and in preorder, a group before its contents, because the index
// alone decides the tree's span. Where a position table is given, it grows to fit and the entry is
// filled in.
std::size_t Lexer::next_index(std::size_t at) {
  std::size_t index = count_++;
  if (spans_.positions) {
    auto& positions = *spans_.positions;
    if (positions.size() <= index) positions.resize(index + 1);
    positions[index] = pos_at(at);
  }
  return index;
}

// Continues an identifier from `i_`. The caller has already consumed and checked the first
// character, since digits are accepted here but may not start a name. ASCII is decided from the
// class table without decoding.
void Lexer::skip_ident_continue() {
  while (i_ < s_.size()) {
    if (static_cast<unsigned char>(s_[i_]) < 0x80) {
      if (!is_ascii_word(s_[i_])) return;
      ++i_;
      continue;
    }
    std::size_t j = i_;
    if (!is_xid_continue(decode_utf8(s_, j))) return;
    i_ = j;
  }
}

std::optional<CompileError> Lexer::doc_comment(std::size_t start, bool inner,
                                               std::string_view text) {
  // CR LF pairs are gone after normalizing, so a CR found here stands alone.
  if (text.find('\r') != std::string_view::npos) {
    return error(start, "bare CR not allowed in doc comment");
  }
  // The attribute's brackets are one more level.
  if (stack_.size() >= static_cast<std::size_t>(kMaxNestingDepth)) {
    return error(start, kNestingTooDeep);
  }
  // Produces the attribute form of the comment: `/// x` becomes `#[doc = " x"]` and `//! x`
  // becomes `#![doc = " x"]`. Each of the five or six trees gets its own index, but all are placed
  // at the start of the comment, as none of them is written in the source.
  push_punct('#', Spacing::Alone, next_index(start));
  if (inner) push_punct('!', Spacing::Alone, next_index(start));
  open_group('[', next_index(start));
  push_ident("doc", next_index(start));
  push_punct('=', Spacing::Alone, next_index(start));
  push(make_verbatim_literal(doc_literal(text)), next_index(start));
  close_group();
  return std::nullopt;
}

// The end of a `#!` first line that is no inner attribute, or 0: the `#!`
// counts as an attribute's when the first token after it, past whitespace and
// comments that are no doc comments, is a `[`.
std::size_t Lexer::shebang_end() const {
  if (s_.compare(0, 2, "#!") != 0) return 0;
  auto at = [this](std::size_t p) { return p < s_.size() ? s_[p] : '\0'; };
  std::size_t k = 2;
  while (k < s_.size()) {
    if (s_.compare(k, 2, "//") == 0) {
      // `///` and `//!` stand for attributes and so end the search, while `////` is an ordinary
      // comment and is passed over.
      if (at(k + 2) == '!' || (at(k + 2) == '/' && at(k + 3) != '/')) break;  // doc
      k = s_.find('\n', k);
      if (k == std::string::npos) k = s_.size();
      continue;
    }
    if (s_.compare(k, 2, "/*") == 0) {
      char c2 = at(k + 2);
      char c3 = at(k + 3);
      if (c2 == '!' || (c2 == '*' && c3 != '*' && c3 != '/')) break;  // doc
      k += 2;
      for (int depth = 1; k < s_.size() && depth > 0;) {
        if (s_.compare(k, 2, "/*") == 0) {
          ++depth;
          k += 2;
        } else if (s_.compare(k, 2, "*/") == 0) {
          --depth;
          k += 2;
        } else {
          ++k;
        }
      }
      continue;
    }
    std::size_t j = k;
    if (!is_rust_white_space(decode_utf8(s_, j))) break;
    k = j;
  }
  // `#![allow(x)]` stops at the `[` and gives 0, so nothing is skipped. `#!/bin/sh` stops at `/`
  // and gives the offset of the first newline, or the end of the text when there is none.
  if (k < s_.size() && s_[k] == '[') return 0;
  std::size_t end = s_.find('\n');
  return end == std::string::npos ? s_.size() : end;
}

// Skips whitespace and comments (doc comments become tokens).
std::optional<CompileError> Lexer::skip_trivia() {
  while (i_ < s_.size()) {
    char c = s_[i_];
    // A shortcut for the two commonest blanks; other whitespace is tested at the bottom of the
    // loop.
    if (c == ' ' || c == '\n') {
      ++i_;
      space_before_ = true;
      continue;
    }
    if (c == '/' && peek(1) == '/') {
      std::size_t start = i_;
      std::size_t end = s_.find('\n', i_);
      if (end == std::string::npos) end = s_.size();
      std::string_view line(s_.data() + i_, end - i_);
      // The cursor moves past the comment before its tokens are pushed; the newline itself is left
      // for the next round.
      i_ = end;
      space_before_ = true;
      if (line.size() >= 3 && line[2] == '!') {
        // The text after the three-character marker is taken as it stands, including a leading
        // space. A bare `///` still gives a doc attribute, with empty text, while four or more
        // slashes give none.
        if (auto e = doc_comment(start, true, line.substr(3))) return e;
      } else if (line.size() >= 3 && line[2] == '/' && (line.size() == 3 || line[3] != '/')) {
        if (auto e = doc_comment(start, false, line.substr(3))) return e;
      }
      continue;
    }
    if (c == '/' && peek(1) == '*') {
      std::size_t start = i_;
      bool inner = peek(2) == '!';
      bool outer = peek(2) == '*' && peek(3) != '*' && peek(3) != '/';
      i_ += 2;
      int depth = 1;
      while (i_ < s_.size() && depth > 0) {
        if (s_[i_] == '/' && peek(1) == '*') {
          ++depth;
          i_ += 2;
        } else if (s_[i_] == '*' && peek(1) == '/') {
          --depth;
          i_ += 2;
        } else {
          ++i_;
        }
      }
      if (depth > 0) {
        return error(start, inner || outer ? "unterminated block doc comment"
                                           : "unterminated block comment");
      }
      space_before_ = true;
      if (inner || outer) {
        std::string_view body(s_.data() + start + 3, i_ - start - 5);
        if (auto e = doc_comment(start, inner, body)) return e;
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      if (!(c == ' ' || (c >= 0x09 && c <= 0x0D))) return std::nullopt;
      ++i_;
    } else {
      std::size_t j = i_;
      if (!is_rust_white_space(decode_utf8(s_, j))) return std::nullopt;
      i_ = j;
    }
    space_before_ = true;
  }
  return std::nullopt;
}

// The common end of the literal scanners. On entry `i_` is at `body_end`; an identifier written
// directly after it is taken as the suffix. The value is checked on the body alone, but the pushed
// token holds body and suffix together, so `1u8` is one literal.
std::optional<CompileError> Lexer::literal_suffix_and_push(std::size_t start,
                                                           std::size_t body_end,
                                                           LiteralKind kind) {
  if (i_ < s_.size() && is_ident_start(peek_char(i_))) {
    i_ += char_len(i_);
    skip_ident_continue();
  }
  std::string_view body(s_.data() + start, body_end - start);
  bool valid = true;
  const char* what = "";
  switch (kind) {
    case LiteralKind::Str:
    case LiteralKind::RawStr:
      valid = string_literal_value(body).has_value();
      what = kind == LiteralKind::Str ? "invalid string literal" : "invalid raw string literal";
      break;
    case LiteralKind::ByteStr:
    case LiteralKind::RawByteStr:
      valid = byte_string_literal_value(body).has_value();
      what = "invalid byte string literal";
      break;
    case LiteralKind::CStr:
      valid = c_string_literal_value(body).has_value();
      what = "invalid C string literal";
      break;
    case LiteralKind::Char:
      valid = char_literal_value(body).has_value();
      what = "invalid character literal";
      break;
    case LiteralKind::Byte:
      valid = byte_literal_value(body).has_value();
      what = "invalid byte literal";
      break;
    // Integers and floats have been checked by `number` before they get here.
    default:
      break;
  }
  if (!valid) {
    std::string message = what;
    if (body.find('\\') != std::string_view::npos && kind != LiteralKind::RawStr &&
        kind != LiteralKind::RawByteStr) {
      message += ": bad escape";
    }
    return error(start, message);
  }
  push(make_verbatim_literal(std::string_view(s_.data() + start, i_ - start)), next_index(start));
  return std::nullopt;
}

// A quoted literal whose opening `"` or `'` is at `quote_at`.
std::optional<CompileError> Lexer::quoted(std::size_t start, std::size_t quote_at,
                                          LiteralKind kind) {
  char quote = s_[quote_at];
  i_ = quote_at + 1;
  while (i_ < s_.size() && s_[i_] != quote) {
    // A backslash takes the next byte with it, so `\"` does not close the string. If that byte
    // begins a longer character, the remaining bytes are continuation bytes and cannot be mistaken
    // for a quote or a backslash.
    i_ += s_[i_] == '\\' ? 2 : 1;
  }
  // The test is `>=` because a backslash as the last byte moves the cursor one past the end.
  if (i_ >= s_.size()) {
    bool single = quote == '\'';
    return error(start, single ? (kind == LiteralKind::Byte ? "unterminated byte constant"
                                                            : "unterminated character literal")
                               : kind == LiteralKind::Str ? "unterminated double quote string"
                                                          : "unterminated double quote byte string");
  }
  ++i_;
  return literal_suffix_and_push(start, i_, kind);
}

// A raw literal whose `r` is at `r_at`.
std::optional<CompileError> Lexer::raw_quoted(std::size_t start, std::size_t r_at,
                                              LiteralKind kind) {
  i_ = r_at + 1;
  std::size_t hashes = 0;
  while (peek() == '#') ++hashes, ++i_;
  if (peek() != '"') {
    return error(start, "found invalid character; only `#` is allowed in raw string delimitation");
  }
  if (hashes > 255) return error(start, "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
  // The literal ends at the first quote followed by as many `#` as opened it. In `r##"a"#b"##` the
  // closer is `"##`, so the inner `"#` is part of the text. Backslashes have no effect on the
  // search.
  std::string closer = "\"" + std::string(hashes, '#');
  std::size_t end = s_.find(closer, i_ + 1);
  if (end == std::string::npos) return error(start, "unterminated raw string");
  i_ = end + closer.size();
  return literal_suffix_and_push(start, i_, kind);
}

// Reads a word and then decides from the character touching it whether it is a plain identifier, a
// raw identifier or a literal's prefix. Any other word that touches `#` or a quote is refused as
// an unknown prefix; with a space between them it stays an identifier.
std::optional<CompileError> Lexer::ident_or_prefixed(std::size_t start) {
  i_ += static_cast<unsigned char>(s_[i_]) < 0x80 ? 1 : char_len(i_);
  skip_ident_continue();
  std::string_view word(s_.data() + start, i_ - start);
  char next = peek();
  if (next != '#' && next != '"' && next != '\'') {
    push_ident(word, next_index(start));
    return std::nullopt;
  }
  // Comes before the raw strings because both start with `r#`: in `r#name` a letter follows the
  // `#`, while in `r#"..."#` a quote or another `#` does and the test fails.
  if (word == "r" && next == '#' && i_ + 1 < s_.size() && is_ident_start(peek_char(i_ + 1))) {
    i_ += 1;
    std::size_t name_start = i_;
    i_ += char_len(i_);
    skip_ident_continue();
    std::string_view name(s_.data() + name_start, i_ - name_start);
    if (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self") {
      return error(start, "`" + std::string(name) + "` cannot be a raw identifier");
    }
    // The token keeps its `r#`, so `r#type` stays distinct from the keyword `type`.
    push_ident(std::string_view(s_.data() + start, i_ - start), next_index(start));
    return std::nullopt;
  }
  if (next == '"' || next == '#') {
    if (word == "r") return raw_quoted(start, start, LiteralKind::RawStr);
    if (word == "br") return raw_quoted(start, start + 1, LiteralKind::RawByteStr);
    if (word == "cr") return raw_quoted(start, start + 1, LiteralKind::CStr);
    if (next == '"') {
      if (word == "b") return quoted(start, i_, LiteralKind::ByteStr);
      if (word == "c") return quoted(start, i_, LiteralKind::CStr);
    }
    return error(start, "prefix `" + std::string(word) + "` is unknown");
  }
  if (next == '\'') {
    if (word == "b") return quoted(start, i_, LiteralKind::Byte);
    return error(start, "prefix `" + std::string(word) + "` is unknown");
  }
  push_ident(word, next_index(start));
  return std::nullopt;
}

std::optional<CompileError> Lexer::number(std::size_t start) {
  // Underscores are consumed but do not count as digits, so the result is false for a run such as
  // `__`, and `0x_` is refused.
  auto eat_digits = [&](bool hex) {
    bool any = false;
    while (i_ < s_.size()) {
      char c = s_[i_];
      bool digit = is_digit(c) || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
      if (digit) {
        any = true;
      } else if (c != '_') {
        break;
      }
      ++i_;
    }
    return any;
  };
  int base = 10;
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'o' || peek(1) == 'b')) {
    base = peek(1) == 'x' ? 16 : peek(1) == 'o' ? 8 : 2;
    i_ += 2;
    std::size_t digits_start = i_;
    // For octal and binary this still takes all decimal digits, so that a wrong one is reported
    // below and not split off as a separate token: in `0b12` the digit 2 is not below the base,
    // which is an error.
    if (!eat_digits(base == 16)) return error(start, "no valid digits found for number");
    for (std::size_t k = digits_start; k < i_; ++k) {
      char c = s_[k];
      if (c != '_' && base < 10 && c - '0' >= base) {
        return error(start, "invalid digit for a base " + std::to_string(base) + " literal");
      }
    }
  } else {
    eat_digits(false);
  }
  bool is_float = false;
  // A dot belongs to the number unless another dot or an identifier follows. `1.5` and `1.` are
  // floats, while `1..2` leaves an integer before a range and `1.max(2)` an integer before a
  // method call.
  if (peek() == '.' && peek(1) != '.' && !(i_ + 1 < s_.size() && is_ident_start(peek_char(i_ + 1)))) {
    is_float = true;
    ++i_;
    if (is_digit(peek())) {
      eat_digits(false);
      if (peek() == 'e' || peek() == 'E') {
        ++i_;
        if (peek() == '+' || peek() == '-') ++i_;
        // An `e` right after decimal digits always starts an exponent and never a suffix, so
        // `1.5e+` with no digit after it is an error.
        if (!eat_digits(false)) return error(start, "expected at least one digit in exponent");
      }
    }
  } else if (base != 16 && (peek() == 'e' || peek() == 'E')) {
    is_float = true;
    ++i_;
    if (peek() == '+' || peek() == '-') ++i_;
    if (!eat_digits(false)) return error(start, "expected at least one digit in exponent");
  }
  // Reached by, for example, `0b1.0` or `0o7e1`, whose digits are fine but which continue as a
  // float.
  if (is_float && base != 10) {
    const char* name = base == 16 ? "hexadecimal" : base == 8 ? "octal" : "binary";
    return error(start, std::string(name) + " float literal is not supported");
  }
  return literal_suffix_and_push(start, i_, is_float ? LiteralKind::Float : LiteralKind::Int);
}

// A `'`: a char literal or a lifetime (a joint `'` and an identifier).
std::optional<CompileError> Lexer::quote_mark(std::size_t start) {
  std::size_t after = start + 1;
  if (after >= s_.size()) return error(start, "unterminated character literal");
  char32_t first = peek_char(after);
  std::size_t first_len = char_len(after);
  bool second_is_quote = after + first_len < s_.size() && s_[after + first_len] == '\'';
  // One character followed by a quote is a char literal, so `'a'` is a literal and `'a` a
  // lifetime. A digit is let through as well, which gives `'1x` its own message further down.
  bool can_be_lifetime = !second_is_quote && (is_ident_start(first) || (first < 0x80 && is_digit(static_cast<char>(first))));
  if (!can_be_lifetime) {
    // The backslash is excluded because in `'\''` the quote after it is escaped and does not close
    // the literal; that case goes to the scan below.
    if (first != '\\' && second_is_quote) {
      i_ = after + first_len + 1;
      return literal_suffix_and_push(start, i_, LiteralKind::Char);
    }
    // Scan like the compiler: stop at a newline or at `/` so that an
    // unterminated literal does not swallow the rest of the line.
    i_ = after;
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\'') {
        ++i_;
        return literal_suffix_and_push(start, i_, LiteralKind::Char);
      }
      if (c == '/' || c == '\n') break;
      i_ += c == '\\' ? 2 : 1;
    }
    return error(start, "unterminated character literal");
  }
  bool starts_with_number = first < 0x80 && is_digit(static_cast<char>(first));
  i_ = after + first_len;
  skip_ident_continue();
  // Several identifier characters and then a quote, as in `'ab'`, were meant as a char literal and
  // not as a lifetime.
  if (peek() == '\'') {
    return error(start, "character literal may only contain one codepoint");
  }
  if (starts_with_number) return error(start, "lifetimes cannot start with a number");
  // Holds only when the whole name so far is the single letter `r`, so `'bar#x` is not read as a
  // raw lifetime.
  if (i_ == after + 1 && first == 'r' && peek() == '#' && i_ + 1 < s_.size() &&
      is_ident_start(peek_char(i_ + 1))) {
    // A raw lifetime or label, `'r#name`: one lifetime whose identifier is
    // the raw `r#name`.
    std::size_t name_start = i_ + 1;
    i_ = name_start + char_len(name_start);
    skip_ident_continue();
    if (peek() == '\'') {
      return error(start, "character literal may only contain one codepoint");
    }
    std::string_view name(s_.data() + name_start, i_ - name_start);
    if (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self") {
      return error(start, "`" + std::string(name) + "` cannot be a raw lifetime");
    }
  }
  // A lifetime is two trees, a joint `'` and an identifier. They are numbered separately, and the
  // identifier's position is the one after the quote.
  push_punct('\'', Spacing::Joint, next_index(start));
  push_ident(std::string_view(s_.data() + after, i_ - after), next_index(after));
  return std::nullopt;
}

Result<TokenStream> Lexer::run() {
  {
    // The whole text must be UTF-8 before any token is read.
    for (std::size_t k = 0; k < s_.size();) {
      if (k + 8 <= s_.size()) {
        std::uint64_t eight;
        std::memcpy(&eight, s_.data() + k, 8);
        // Tests eight bytes at once for a set high bit, which no ASCII byte has. A block with any
        // non-ASCII byte is walked character by character instead.
        if ((eight & 0x8080808080808080u) == 0) {
          k += 8;
          continue;
        }
      }
      if (static_cast<unsigned char>(s_[k]) < 0x80) {
        ++k;
        continue;
      }
      std::size_t j = k;
      char32_t c = decode_utf8(s_, j);
      // The decoder's replacement character marks a bad sequence, but the input may also contain
      // U+FFFD itself; that is told apart by its own three bytes, EF BF BD.
      if (c == 0xFFFD && !(j - k == 3 && s_.compare(k, 3, "\xEF\xBF\xBD") == 0)) {
        return error(k, "stream did not contain valid UTF-8");
      }
      k = j;
    }
  }
  // Skipping moves the cursor without removing text, so positions after the first line stay right.
  if (file_) i_ = shebang_end();
  while (true) {
    space_before_ = false;
    // Doc comments push their tokens from in here, so one at the very end of the text is still
    // taken before the end is tested.
    if (auto e = skip_trivia()) return *e;
    if (i_ >= s_.size()) break;
    std::size_t start = i_;
    char c = s_[i_];
    std::optional<CompileError> err;
    if (c == '(' || c == '[' || c == '{') {
      // The check precedes the push: 1000 groups may be open at once, and the next opening
      // delimiter is the error.
      if (stack_.size() >= static_cast<std::size_t>(kMaxNestingDepth)) {
        return error(start, kNestingTooDeep);
      }
      open_group(c, next_index(start));
      ++i_;
      continue;
    }
    if (c == ')' || c == ']' || c == '}') {
      if (stack_.empty()) {
        return error(start, std::string("unexpected closing delimiter: `") + c + "`");
      }
      if (closer_of(stack_.back().open) != c) {
        return error(start, std::string("mismatched closing delimiter: `") + c + "`");
      }
      close_group();
      ++i_;
      continue;
    }
    if (is_op_char(c)) {
      ++i_;
      char n = peek();
      // Joint means that another operator character follows directly: in `+=` the `+` is joint and
      // the `=` alone. A slash that starts a comment does not count, so the `&` in `&// note` is
      // alone.
      bool joint = is_op_char(n) && !(n == '/' && (peek(1) == '/' || peek(1) == '*'));
      push_punct(c, joint ? Spacing::Joint : Spacing::Alone, next_index(start));
      continue;
    }
    if (c == '"') {
      err = quoted(start, start, LiteralKind::Str);
    } else if (c == '\'') {
      err = quote_mark(start);
    } else if (is_digit(c)) {
      // Digits are tested before words because the word class contains them too.
      err = number(start);
    } else if (is_ascii_word(c) || is_ident_start(peek_char(i_))) {
      err = ident_or_prefixed(start);
    } else {
      return error(start, "unknown start of token: " + show_char(peek_char(i_)));
    }
    if (err) return *err;
  }
  if (!stack_.empty()) {
    // The innermost open group is the one reported, at its opening delimiter: for `( [` that is
    // the `[`.
    const Frame& f = stack_.back();
    return error_at_index(f.index, std::string("unclosed delimiter: `") + f.open + "`");
  }
  // In flat mode this stream is empty, since all tokens went to the flat list.
  return std::move(top_);
}

}  // namespace

Result<TokenStream> lex(std::string_view text, const LexSpans& spans) {
  // Indexes start again at 0 for each text, so entries left from an earlier one must go.
  if (spans.positions) spans.positions->clear();
  Lexer lexer(text, spans);
  return lexer.run();
}

Result<TokenStream> lex_file(std::string_view text, const LexSpans& spans) {
  if (spans.positions) spans.positions->clear();
  Lexer lexer(text, spans, nullptr, true);
  return lexer.run();
}

namespace {

// The plain case of a template, lexed without the general lexer: ASCII
// identifiers and lifetimes, punctuation, delimiters, decimal integers and
// strings without escapes, between blanks, tabs and newlines. Anything else
// (comments, other literals, prefixes, CR, non-ASCII text, errors) returns
// false and the general lexer takes the whole text, so both give the same
// tokens.
[[gnu::flatten]] bool lex_flat_plain(std::string_view s, FlatTokens& out) {
  constexpr int kMaxDepth = 64;
  std::uint32_t open_at[kMaxDepth];
  char opener[kMaxDepth];
  int depth = 0;
  // The whole text becomes the character buffer, so tokens can point at their place in the input
  // without copying. The general lexer fills the buffer token by token instead, so offsets may
  // differ between the two while the token texts agree.
  out.chars.assign(s.data(), s.size());
  std::vector<FlatToken>& tokens = out.tokens;
  auto add = [&tokens](TokenKind kind, std::size_t offset, std::size_t size) -> FlatToken& {
    FlatToken& t = tokens.emplace_back();
    t.kind = kind;
    t.offset = static_cast<std::uint32_t>(offset);
    t.size = static_cast<std::uint32_t>(size);
    return t;
  };
  auto plain_end = [&s](std::size_t j) {
    // Whether nothing at `j` could continue the token before it.
    return j >= s.size() || !(is_ascii_word(s[j]) || static_cast<unsigned char>(s[j]) >= 0x80);
  };
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    char c = s[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
      while (i < n && s[i] == ' ') ++i;
    } else if (is_ascii_word(c) && !is_digit(c)) {
      std::size_t b = i++;
      while (i < n && is_ascii_word(s[i])) ++i;
      // A word touching `#` or a quote may be a raw identifier or a literal's prefix, which is
      // left to the general lexer.
      if (!plain_end(i) || (i < n && (s[i] == '#' || s[i] == '"' || s[i] == '\''))) return false;
      add(TokenKind::Ident, b, i - b);
    } else if (is_op_char(c)) {
      char next = i + 1 < n ? s[i + 1] : '\0';
      if (c == '/' && (next == '/' || next == '*')) return false;
      char after = i + 2 < n ? s[i + 2] : '\0';
      // Must stay the same rule as in `Lexer::run`, or the spacing would depend on which of the
      // two took the text.
      bool joint = is_op_char(next) && !(next == '/' && (after == '/' || after == '*'));
      add(TokenKind::Punct, i, 1).spacing = joint ? Spacing::Joint : Spacing::Alone;
      ++i;
    } else if (c == '(' || c == '[' || c == '{') {
      // A limit of this quick path alone: deeper text is not an error here, it just goes to the
      // general lexer.
      if (depth == kMaxDepth) return false;
      opener[depth] = c;
      open_at[depth++] = static_cast<std::uint32_t>(tokens.size());
      add(TokenKind::Group, i, 0).delimiter = delimiter_of(c);
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0 || closer_of(opener[depth - 1]) != c) return false;
      tokens[open_at[--depth]].end = static_cast<std::uint32_t>(tokens.size());
      ++i;
    } else if (is_digit(c)) {
      std::size_t b = i;
      while (i < n && is_digit(s[i])) ++i;
      // Suffixes, underscores and base prefixes all continue with a word character, so `1u8`,
      // `1_000` and `0x1` are declined here. So is any number before a dot, even the range `1..2`.
      if (!plain_end(i) || (i < n && s[i] == '.')) return false;
      add(TokenKind::Literal, b, i - b);
    } else if (c == '"') {
      std::size_t b = i++;
      while (i < n && s[i] != '"') {
        if (s[i] == '\\' || s[i] == '\r' || static_cast<unsigned char>(s[i]) >= 0x80) return false;
        ++i;
      }
      // Declines an unterminated string, and one with a suffix or a non-ASCII character directly
      // after its closing quote.
      if (i == n || !plain_end(i + 1)) return false;
      ++i;
      add(TokenKind::Literal, b, i - b);
    } else if (c == '\'') {
      // A lifetime: a joint `'` and an identifier.
      std::size_t a = i + 1;
      if (a >= n || !is_ascii_word(s[a]) || is_digit(s[a])) return false;
      std::size_t j = a + 1;
      while (j < n && is_ascii_word(s[j])) ++j;
      // A closing quote means a char literal such as `'a'`, and a `#` may mean a raw lifetime;
      // both are declined.
      if (!plain_end(j) || (j < n && (s[j] == '\'' || s[j] == '#'))) return false;
      add(TokenKind::Punct, i, 1).spacing = Spacing::Joint;
      add(TokenKind::Ident, a, j - a);
      i = j;
    } else {
      return false;
    }
  }
  // A group still open is an error, and declining lets the general lexer word it.
  return depth == 0;
}

}  // namespace

// Replaces whatever `out` held. When an error is returned, `out` may still contain the tokens read
// before it, so its contents count only on success.
std::optional<CompileError> lex_flat(std::string_view text, FlatTokens& out) {
  out.tokens.clear();
  out.chars.clear();
  // Templates hold fewer trees than half their bytes, but for a few short
  // ones.
  out.tokens.reserve(text.size() / 2 + 8);
  if (lex_flat_plain(text, out)) return std::nullopt;
  // The quick scanner may have added tokens before it declined, and they must go before the
  // general lexer starts from the first byte.
  out.tokens.clear();
  out.chars.clear();
  LexSpans spans;
  Lexer lexer(text, spans, &out);
  Result<TokenStream> r = lexer.run();
  if (!r) return r.errors().front();
  return std::nullopt;
}

}  // namespace quorvan::toolkit
