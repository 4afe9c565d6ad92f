/*
 * Decides whether a text can be an identifier and builds the token, or panics with the message
 * that fits. Both entry points share the same checks, so a text that is_valid_ident accepts does
 * not panic in ident_from_text. Keywords are a separate question: `fn` passes as an identifier
 * here.
 */
#include "toolkit/ident.hpp"

#include <array>

#include "toolkit/error.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::toolkit {

namespace {

constexpr std::string_view kRawPrefix = "r#";

// Names that no raw identifier may take.
bool is_raw_forbidden(std::string_view name) {
  return name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self";
}

bool is_plain_ident(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    // The start is kept to measure the character: a U+FFFD really written in the text takes three
    // bytes.
    std::size_t at = i;
    char32_t c = decode_utf8(text, i);
    // A U+FFFD that does not stand in the text as such marks invalid UTF-8.
    if (c == 0xFFFD && i - at != 3) return false;
    bool ok = first ? (c == '_' || is_xid_start(c)) : is_xid_continue(c);
    if (!ok) return false;
    first = false;
  }
  return true;
}

}  // namespace

bool is_valid_ident(std::string_view text) {
  if (text.substr(0, 2) == kRawPrefix) {
    std::string_view name = text.substr(2);
    // The rest is checked as a plain name, so `r#r#a` fails at its second `#`.
    return is_plain_ident(name) && !is_raw_forbidden(name);
  }
  return is_plain_ident(text);
}

TokenTree ident_from_text(std::string_view text, SpanId span) {
  if (is_valid_ident(text)) return make_ident(text, span);
  // `r#crate` gets its own message, while `r#1` falls through to the general one.
  if (text.substr(0, 2) == kRawPrefix && is_raw_forbidden(text.substr(2))) {
    panic("`" + std::string(text.substr(2)) + "` cannot be a raw identifier");
  }
  // The text shows as a quoted, escaped string, the way the compiler shows it.
  panic("`\"" + escape_debug(text, false) + "\"` is not a valid identifier");
}

bool is_keyword(std::string_view text) {
  // The size has to equal the number of words: a larger one would leave empty entries, and an
  // empty text would then count as a keyword.
  static constexpr std::array<std::string_view, 51> kKeywords = {
      // strict
      "as", "async", "await", "break", "const", "continue", "crate", "dyn", "else", "enum",
      "extern", "false", "fn", "for", "if", "impl", "in", "let", "loop", "match", "mod", "move",
      "mut", "pub", "ref", "return", "self", "Self", "static", "struct", "super", "trait", "true",
      "type", "unsafe", "use", "where", "while",
      // reserved
      "abstract", "become", "box", "do", "final", "macro", "override", "priv", "try", "typeof",
      "unsized", "virtual", "yield"};
  for (std::string_view k : kKeywords) {
    if (k == text) return true;
  }
  return false;
}

}  // namespace quorvan::toolkit
