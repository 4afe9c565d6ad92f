#include "toolkit/quote.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "toolkit/error.hpp"
#include "toolkit/lexer.hpp"

namespace quorvan::toolkit {

namespace {

// Expands a template lexed flat (see FlatTokens): a stream is a range of
// positions, its trees are found by stepping over each group's content.
// Every tree of the template is built once, at the builder's span, straight
// into the output.
class Expander {
 public:
  Expander(std::string_view tmpl, const FlatTokens& flat, const QuoteVars& vars, SpanId span)
      : tmpl_(tmpl), flat_(flat), t_(flat.tokens), vars_(vars), span_(span) {}

  std::size_t size() const { return t_.size(); }

  // The number of trees of the stream [b, e).
  std::size_t count(std::size_t b, std::size_t e) const {
    std::size_t n = 0;
    for (std::size_t i = b; i < e; i = next(i)) ++n;
    return n;
  }

  void expand(std::size_t b, std::size_t e, TokenStream& out,
              std::optional<std::size_t> rep) const {
    for (std::size_t i = b; i < e; i = next(i)) {
      const FlatToken& t = t_[i];
      if (is_punct(t, '$')) {
        i = dollar(i, e, out, rep);
        continue;
      }
      if (t.kind == TokenKind::Group) {
        TokenStream children;
        children.reserve(count(i + 1, t.end));
        expand(i + 1, t.end, children, rep);
        TokenTree& g = out.emplace_back();
        g.kind = TokenKind::Group;
        g.span = span_;
        g.delimiter = t.delimiter;
        g.children = std::make_shared<const TokenStream>(std::move(children));
        continue;
      }
      TokenTree& o = leaf(t, out);
      // A punct joined to a `$` hole is joined to nothing: the spliced
      // tokens start a token of their own.
      if (t.kind == TokenKind::Punct && t.spacing == Spacing::Joint && i + 1 < e &&
          is_punct(t_[i + 1], '$') && !(i + 2 < e && is_punct(t_[i + 2], '$'))) {
        o.spacing = Spacing::Alone;
      }
    }
  }

 private:
  // The position of the tree after the one at `i` in the same stream.
  std::size_t next(std::size_t i) const {
    return t_[i].kind == TokenKind::Group ? t_[i].end : i + 1;
  }

  bool is_punct(const FlatToken& t, char c) const {
    return t.kind == TokenKind::Punct && t.size == 1 && flat_.chars[t.offset] == c;
  }
  bool is_punct(const FlatToken& t) const { return t.kind == TokenKind::Punct; }

  // A new tree in `out` for the template's non-group token `t`.
  TokenTree& leaf(const FlatToken& t, TokenStream& out) const {
    TokenTree& o = out.emplace_back();
    o.kind = t.kind;
    o.span = span_;
    o.text.assign(flat_.chars, t.offset, t.size);
    o.spacing = t.spacing;
    return o;
  }

  [[noreturn]] void fail(const std::string& message) const {
    panic("quote: " + message + " in template `" + std::string(tmpl_) + "`");
  }

  const QuoteVar& find(std::string_view name) const {
    for (const auto& [n, v] : vars_) {
      if (n == name) return v;
    }
    fail("unbound variable `$" + std::string(name) + "`");
  }

  // Handles the `$` at `i` in the stream ending at `e`; returns the position
  // of the last tree used.
  std::size_t dollar(std::size_t i, std::size_t e, TokenStream& out,
                     std::optional<std::size_t> rep) const {
    if (i + 1 >= e) fail("`$` at the end");
    const FlatToken& nt = t_[i + 1];
    if (is_punct(nt, '$')) {
      out.push_back(make_punct('$', nt.spacing, span_));
      return i + 1;
    }
    if (nt.kind == TokenKind::Ident) {
      std::string_view name = flat_.text(nt);
      const QuoteVar& v = find(name);
      if (const auto* s = std::get_if<TokenStream>(&v.value)) {
        append(out, *s);
      } else if (rep) {
        append(out, std::get<std::vector<TokenStream>>(v.value)[*rep]);
      } else {
        fail("list variable `$" + std::string(name) + "` used outside a repetition");
      }
      return i + 1;
    }
    if (nt.kind == TokenKind::Group && nt.delimiter == Delimiter::Parenthesis) {
      if (rep) fail("nested repetition");
      std::size_t body = i + 1;
      std::size_t j = nt.end;
      const FlatToken* sep = nullptr;
      if (j < e && is_punct(t_[j], '*')) {
        // no separator
      } else if (j + 1 < e && is_punct(t_[j]) && is_punct(t_[j + 1], '*')) {
        sep = &t_[j];
        ++j;
      } else {
        fail("`$( ... )` must be followed by `*` or by a separator and `*`");
      }
      std::optional<std::size_t> n;
      std::string first_name;
      check_lengths(body + 1, nt.end, n, first_name, 0);
      if (!n) fail("repetition without a list variable");
      for (std::size_t k = 0; k < *n; ++k) {
        if (k > 0 && sep) leaf(*sep, out).spacing = Spacing::Alone;
        expand(body + 1, nt.end, out, k);
      }
      return j;
    }
    fail("`$` must be followed by a name, `(` or `$`");
  }

  // The common length of the list variables inside a repetition's content.
  void check_lengths(std::size_t b, std::size_t e, std::optional<std::size_t>& n,
                     std::string& first_name, int depth) const {
    if (depth > kMaxNestingDepth) fail("template nested too deep");
    for (std::size_t i = b; i < e; i = next(i)) {
      const FlatToken& t = t_[i];
      if (t.kind == TokenKind::Group) {
        check_lengths(i + 1, t.end, n, first_name, depth + 1);
        continue;
      }
      if (!is_punct(t, '$') || i + 1 >= e) continue;
      if (is_punct(t_[i + 1], '$')) {
        ++i;
        continue;
      }
      if (t_[i + 1].kind != TokenKind::Ident) continue;
      std::string_view name = flat_.text(t_[i + 1]);
      const auto* list = std::get_if<std::vector<TokenStream>>(&find(name).value);
      if (!list) continue;
      if (!n) {
        n = list->size();
        first_name = name;
      } else if (*n != list->size()) {
        fail("mismatched repetition lengths: `$" + first_name + "` has " + std::to_string(*n) +
             ", `$" + std::string(name) + "` has " + std::to_string(list->size()));
      }
    }
  }

  std::string_view tmpl_;
  const FlatTokens& flat_;
  const std::vector<FlatToken>& t_;
  const QuoteVars& vars_;
  SpanId span_;
};

}  // namespace

void quote_into(TokenStream& out, std::string_view tmpl, const QuoteVars& vars, SpanId span) {
  FlatTokens flat;
  if (auto e = lex_flat(tmpl, flat)) {
    panic("quote: malformed template `" + std::string(tmpl) + "`: " + e->message);
  }
  Expander x(tmpl, flat, vars, span);
  std::size_t n = x.count(0, x.size());
  if (out.capacity() - out.size() < n) out.reserve(std::max(out.size() + n, 2 * out.capacity()));
  x.expand(0, x.size(), out, std::nullopt);
}

TokenStream quote(std::string_view tmpl, const QuoteVars& vars, SpanId span) {
  TokenStream out;
  quote_into(out, tmpl, vars, span);
  return out;
}

}  // namespace quorvan::toolkit
