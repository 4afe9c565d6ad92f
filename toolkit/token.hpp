// Token trees: the core's picture of a Rust token stream.
//
// A token tree is a group (a delimited stream), an identifier, a punctuation
// character or a literal. Trees are small values; a group's content is shared
// and immutable, so copying a tree (or a whole stream of them) is cheap.
//
// Every tree carries a span id. Spans stay on the bridge's side: id 0 is the
// macro's call site, any other id names the span of one input token; an id
// marked with kLocatedAt is the call site's resolution at that token's place.
//
// Trees decoded from the compiler's input also carry an origin: the input
// tree's id (equal to its span id). A tree with an origin is exactly that input
// tree, so the bridge re-emits the compiler's own object instead of rebuilding
// it (which keeps None-delimited groups intact). Anything that changes a tree
// builds a new one without origin.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan::toolkit {

using SpanId = std::uint32_t;
inline constexpr SpanId kCallSite = 0;
// Marks a span id as "names resolve as at the call site, errors stand at the
// input token of the unmarked id" (the id stays below this bit).
inline constexpr SpanId kLocatedAt = SpanId{1} << 31;

// The call site's resolution located at `span` (the call site itself for the
// call site).
constexpr SpanId located_at(SpanId span) {
  return span == kCallSite ? kCallSite : span | kLocatedAt;
}
// The input token's span id a span stands at, kCallSite for the call site.
constexpr SpanId location_of(SpanId span) { return span & ~kLocatedAt; }

enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : std::uint8_t { Alone, Joint };
enum class TokenKind : std::uint8_t { Group, Ident, Punct, Literal };

// How the bridge builds a literal that the core made itself.
enum class LiteralForm : std::uint8_t {
  Verbatim,    // `text` is the literal's source text, used as it stands
  Str,         // string literal with the value `value`
  ByteStr,     // byte-string literal with the value `value`
  Unsuffixed,  // integer literal, `text` holds the decimal digits
  Suffixed,    // integer literal, `text` digits + suffix, `value` the suffix
};

struct TokenTree;
using TokenStream = std::vector<TokenTree>;

struct TokenTree {
  // (The one-byte fields come first, which keeps a tree at 96 bytes.)
  TokenKind kind = TokenKind::Punct;
  Spacing spacing = Spacing::Alone;           // Punct only
  LiteralForm form = LiteralForm::Verbatim;  // Literal only
  Delimiter delimiter = Delimiter::None;      // Group only
  SpanId span = kCallSite;
  // Input tree id, or 0 when the tree was built by the core.
  std::uint32_t origin = 0;

  // Ident: the identifier's text, with `r#` for raw identifiers.
  // Punct: the one character. Literal: the literal's source text.
  std::string text;

  // Literal only: the value of Str and ByteStr literals, the suffix of
  // Suffixed ones.
  std::string value;

  // Group only.
  std::shared_ptr<const TokenStream> children;

  bool is_group() const { return kind == TokenKind::Group; }
  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_literal() const { return kind == TokenKind::Literal; }
  bool is_ident(std::string_view t) const { return is_ident() && text == t; }
  bool is_punct(char c) const { return is_punct() && text.size() == 1 && text[0] == c; }
  bool is_group(Delimiter d) const { return is_group() && delimiter == d; }

  // The group's content (empty for other kinds).
  const TokenStream& stream() const;
};

// Builders for new trees. Each new tree has no origin.
TokenTree make_ident(std::string_view text, SpanId span = kCallSite);
TokenTree make_punct(char c, Spacing spacing = Spacing::Alone, SpanId span = kCallSite);
TokenTree make_group(Delimiter d, TokenStream content, SpanId span = kCallSite);
TokenTree make_verbatim_literal(std::string_view source_text, SpanId span = kCallSite);
TokenTree make_str_literal(std::string_view value, SpanId span = kCallSite);
TokenTree make_byte_str_literal(std::string_view bytes, SpanId span = kCallSite);
TokenTree make_unsuffixed_int(std::uint64_t v, SpanId span = kCallSite);
TokenTree make_suffixed_int(std::uint64_t v, std::string_view suffix, SpanId span = kCallSite);

// A copy of `t` at another span. The copy has no origin: the bridge builds it
// anew (groups keep their shared content).
TokenTree with_span(const TokenTree& t, SpanId span);

// Appends punctuation of several characters, e.g. "::" or "=>", joint
// inside and alone at the end.
void push_punct(TokenStream& out, std::string_view ops, SpanId span = kCallSite);

// Appends every tree of `more` to `out` (moving them when `more` is an
// rvalue).
void append(TokenStream& out, const TokenStream& more);
void append(TokenStream& out, TokenStream&& more);

}  // namespace quorvan::toolkit
