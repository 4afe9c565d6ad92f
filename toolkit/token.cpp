/*
 * Builds token trees and joins them into streams. The builders leave `origin` at 0 and fill in
 * just the fields their kind uses. Literals start as verbatim ones, then the typed builders set
 * the form and value on top.
 */
#include "toolkit/token.hpp"

#include "toolkit/literal.hpp"

#include <iterator>

namespace quorvan::toolkit {

namespace {
const TokenStream kEmpty;
}

// Non-group trees have null `children`; the shared empty stream lets callers iterate without a
// check.
const TokenStream& TokenTree::stream() const { return children ? *children : kEmpty; }

TokenTree make_ident(std::string_view text, SpanId span) {
  TokenTree t;
  t.kind = TokenKind::Ident;
  t.span = span;
  t.text = text;
  return t;
}

TokenTree make_punct(char c, Spacing spacing, SpanId span) {
  TokenTree t;
  t.kind = TokenKind::Punct;
  t.span = span;
  t.text = std::string(1, c);
  t.spacing = spacing;
  return t;
}

TokenTree make_group(Delimiter d, TokenStream content, SpanId span) {
  TokenTree t;
  t.kind = TokenKind::Group;
  t.span = span;
  t.delimiter = d;
  t.children = std::make_shared<const TokenStream>(std::move(content));
  return t;
}

TokenTree make_verbatim_literal(std::string_view source_text, SpanId span) {
  TokenTree t;
  t.kind = TokenKind::Literal;
  t.span = span;
  t.text = source_text;
  t.form = LiteralForm::Verbatim;
  return t;
}

TokenTree make_str_literal(std::string_view value, SpanId span) {
  TokenTree t = make_verbatim_literal(quote_string(value), span);
  t.form = LiteralForm::Str;
  t.value = value;
  return t;
}

TokenTree make_byte_str_literal(std::string_view bytes, SpanId span) {
  TokenTree t = make_verbatim_literal(quote_byte_string(bytes), span);
  t.form = LiteralForm::ByteStr;
  t.value = bytes;
  return t;
}

TokenTree make_unsuffixed_int(std::uint64_t v, SpanId span) {
  TokenTree t = make_verbatim_literal(std::to_string(v), span);
  t.form = LiteralForm::Unsuffixed;
  return t;
}

TokenTree make_suffixed_int(std::uint64_t v, std::string_view suffix, SpanId span) {
  // For 7 and "u8", `text` is "7u8" and `value` is "u8".
  TokenTree t = make_verbatim_literal(std::to_string(v) + std::string(suffix), span);
  t.form = LiteralForm::Suffixed;
  t.value = suffix;
  return t;
}

TokenTree with_span(const TokenTree& t, SpanId span) {
  TokenTree c = t;
  c.span = span;
  // With the origin kept, the bridge would re-emit the input tree at its old span. Trees inside a
  // group keep their own spans.
  c.origin = 0;
  return c;
}

void push_punct(TokenStream& out, std::string_view ops, SpanId span) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    // "=>" gives '=' Joint, then '>' Alone; empty `ops` adds nothing.
    out.push_back(make_punct(ops[i], i + 1 < ops.size() ? Spacing::Joint : Spacing::Alone, span));
  }
}

void append(TokenStream& out, const TokenStream& more) { out.insert(out.end(), more.begin(), more.end()); }

void append(TokenStream& out, TokenStream&& more) {
  // Takes over the buffer of `more` unless `out` has trees or a larger reserved buffer worth
  // keeping.
  if (out.empty() && out.capacity() <= more.capacity()) {
    out = std::move(more);
  } else {
    out.insert(out.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  }
  // Moving elements out leaves hollow trees behind, so they are dropped here.
  more.clear();
}

}  // namespace quorvan::toolkit
