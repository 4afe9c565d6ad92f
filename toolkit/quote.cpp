#include "toolkit/quote.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "toolkit/error.hpp"
#include "toolkit/lexer.hpp"

namespace quorvan::toolkit {

QuoteVar::QuoteVar(TokenStream s) : value(std::move(s)) {}
QuoteVar::QuoteVar(TokenTree t) : value(TokenStream{std::move(t)}) {}
QuoteVar::QuoteVar(std::vector<TokenStream> list) : value(std::move(list)) {}
QuoteVar::QuoteVar(const QuoteVar&) = default;
QuoteVar::QuoteVar(QuoteVar&&) noexcept = default;
QuoteVar& QuoteVar::operator=(const QuoteVar&) = default;
QuoteVar& QuoteVar::operator=(QuoteVar&&) noexcept = default;
QuoteVar::~QuoteVar() = default;

namespace {

// A variable as the expander sees it, from either form of the bindings. The
// `own_*` pointers are set for a call's temporaries, which may be moved from.
struct Binding {
  std::string_view name;
  const TokenStream* stream = nullptr;
  const std::vector<TokenStream>* list = nullptr;
  TokenStream* own_stream = nullptr;
  std::vector<TokenStream>* own_list = nullptr;
  int uses = 0;  // `$name` in the template
};

Binding binding_of(std::string_view name, const QuoteVar& v) {
  Binding b;
  b.name = name;
  b.stream = std::get_if<TokenStream>(&v.value);
  b.list = std::get_if<std::vector<TokenStream>>(&v.value);
  return b;
}

// Expands a template lexed flat (see FlatTokens): a stream is a range of
// positions, its trees are found by stepping over each group's content.
// Every tree of the template is built once, at the builder's span, straight
// into the output.
class Expander {
 public:
  Expander(std::string_view tmpl, const FlatTokens& flat, Binding* vars, std::size_t nvars,
           SpanId span)
      : tmpl_(tmpl), flat_(flat), t_(flat.tokens), vars_(vars), nvars_(nvars), span_(span) {
    // Count the uses of each variable: one used once may be moved.
    for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
      if (!is_punct(t_[i], '$')) continue;
      if (is_punct(t_[i + 1], '$')) {
        ++i;
      } else if (t_[i + 1].kind == TokenKind::Ident) {
        if (Binding* b = lookup(flat_.text(t_[i + 1]))) ++b->uses;
      }
    }
  }

  std::size_t size() const { return t_.size(); }

  // The number of trees of the stream [b, e).
  std::size_t count(std::size_t b, std::size_t e) const {
    std::size_t n = 0;
    for (std::size_t i = b; i < e; i = next(i)) ++n;
    return n;
  }

  [[gnu::flatten]] void expand(std::size_t b, std::size_t e, TokenStream& out,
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
    o.text.append(flat_.chars.data() + t.offset, t.size);
    o.spacing = t.spacing;
    return o;
  }

  [[noreturn]] void fail(const std::string& message) const {
    panic("quote: " + message + " in template `" + std::string(tmpl_) + "`");
  }

  Binding* lookup(std::string_view name) const {
    for (std::size_t k = 0; k < nvars_; ++k) {
      if (vars_[k].name == name) return &vars_[k];
    }
    return nullptr;
  }

  Binding& find(std::string_view name) const {
    if (Binding* b = lookup(name)) return *b;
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
      Binding& v = find(name);
      if (v.stream) {
        // Inside a repetition a plain variable repeats: never moved there.
        if (v.own_stream && v.uses == 1 && !rep) {
          append(out, std::move(*v.own_stream));
        } else {
          append(out, *v.stream);
        }
      } else if (rep) {
        if (v.own_list && v.uses == 1) {
          append(out, std::move((*v.own_list)[*rep]));
        } else {
          append(out, (*v.list)[*rep]);
        }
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
      const std::vector<TokenStream>* list = find(name).list;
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
  Binding* vars_;
  std::size_t nvars_;
  SpanId span_;
};

// The bindings of one call, on the stack unless there are many.
class Bindings {
 public:
  explicit Bindings(std::size_t n) : n_(n) {
    if (n > kLocal) more_.resize(n);
  }
  Binding* data() { return n_ > kLocal ? more_.data() : local_; }
  std::size_t size() const { return n_; }

 private:
  static constexpr std::size_t kLocal = 12;
  std::size_t n_;
  Binding local_[kLocal];
  std::vector<Binding> more_;
};

void expand_into(TokenStream& out, std::string_view tmpl, Bindings& vars, SpanId span) {
  FlatTokens flat;
  if (auto e = lex_flat(tmpl, flat)) {
    panic("quote: malformed template `" + std::string(tmpl) + "`: " + e->message);
  }
  Expander x(tmpl, flat, vars.data(), vars.size(), span);
  std::size_t n = x.count(0, x.size());
  if (out.capacity() - out.size() < n) out.reserve(std::max(out.size() + n, 2 * out.capacity()));
  x.expand(0, x.size(), out, std::nullopt);
}

}  // namespace

const TokenStream* QuoteArg::stream() const {
  if (stream_) return stream_;
  return own_ ? std::get_if<TokenStream>(&own_->value) : nullptr;
}

const std::vector<TokenStream>* QuoteArg::list() const {
  if (list_) return list_;
  return own_ ? std::get_if<std::vector<TokenStream>>(&own_->value) : nullptr;
}

void QuoteArg::refer(const QuoteVar& v) {
  stream_ = std::get_if<TokenStream>(&v.value);
  list_ = std::get_if<std::vector<TokenStream>>(&v.value);
}

void quote_into(TokenStream& out, std::string_view tmpl, const QuoteVars& vars, SpanId span) {
  Bindings b(vars.size());
  for (std::size_t k = 0; k < vars.size(); ++k) {
    b.data()[k] = binding_of(vars[k].first, vars[k].second);
  }
  expand_into(out, tmpl, b, span);
}

void quote_into(TokenStream& out, std::string_view tmpl, std::initializer_list<QuoteArg> vars,
                SpanId span) {
  Bindings b(vars.size());
  Binding* p = b.data();
  std::optional<TokenStream> out_before;  // `out` bound as a variable, as it was
  for (const QuoteArg& a : vars) {
    Binding& d = *p++;
    d.name = a.name();
    d.stream = a.stream();
    d.list = a.list();
    if (QuoteVar* own = a.own()) {
      d.own_stream = std::get_if<TokenStream>(&own->value);
      d.own_list = std::get_if<std::vector<TokenStream>>(&own->value);
    }
    if (d.stream == &out) {
      if (!out_before) out_before = out;
      d.stream = &*out_before;
    }
  }
  expand_into(out, tmpl, b, span);
}

TokenStream quote(std::string_view tmpl, const QuoteVars& vars, SpanId span) {
  TokenStream out;
  quote_into(out, tmpl, vars, span);
  return out;
}

TokenStream quote(std::string_view tmpl, std::initializer_list<QuoteArg> vars, SpanId span) {
  TokenStream out;
  quote_into(out, tmpl, vars, span);
  return out;
}

}  // namespace quorvan::toolkit
