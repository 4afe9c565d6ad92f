#include "toolkit/quote.hpp"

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

class Expander {
 public:
  Expander(std::string_view tmpl, const QuoteVars& vars) : tmpl_(tmpl), vars_(vars) {}

  void expand(const TokenStream& in, TokenStream& out, std::optional<std::size_t> rep) const {
    for (std::size_t i = 0; i < in.size(); ++i) {
      const TokenTree& t = in[i];
      if (t.is_punct('$')) {
        i = dollar(in, i, out, rep);
        continue;
      }
      if (t.is_group()) {
        TokenStream children;
        children.reserve(t.stream().size());
        expand(t.stream(), children, rep);
        out.push_back(make_group(t.delimiter, std::move(children), t.span));
        continue;
      }
      out.push_back(t);
      // A punct joined to a `$` hole is joined to nothing: the spliced
      // tokens start a token of their own.
      if (t.is_punct() && t.spacing == Spacing::Joint && i + 1 < in.size() &&
          in[i + 1].is_punct('$') && !(i + 2 < in.size() && in[i + 2].is_punct('$'))) {
        out.back().spacing = Spacing::Alone;
      }
    }
  }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    panic("quote: " + message + " in template `" + std::string(tmpl_) + "`");
  }

  const QuoteVar& find(const std::string& name) const {
    for (const auto& [n, v] : vars_) {
      if (n == name) return v;
    }
    fail("unbound variable `$" + name + "`");
  }

  // Handles the `$` at `in[i]`; returns the index of the last tree used.
  std::size_t dollar(const TokenStream& in, std::size_t i, TokenStream& out,
                     std::optional<std::size_t> rep) const {
    if (i + 1 >= in.size()) fail("`$` at the end");
    const TokenTree& next = in[i + 1];
    if (next.is_punct('$')) {
      out.push_back(make_punct('$', next.spacing, next.span));
      return i + 1;
    }
    if (next.is_ident()) {
      const QuoteVar& v = find(next.text);
      if (const auto* s = std::get_if<TokenStream>(&v.value)) {
        append(out, *s);
      } else if (rep) {
        append(out, std::get<std::vector<TokenStream>>(v.value)[*rep]);
      } else {
        fail("list variable `$" + next.text + "` used outside a repetition");
      }
      return i + 1;
    }
    if (next.is_group(Delimiter::Parenthesis)) {
      if (rep) fail("nested repetition");
      std::size_t j = i + 2;
      std::optional<TokenTree> sep;
      if (j < in.size() && in[j].is_punct('*')) {
        // no separator
      } else if (j + 1 < in.size() && in[j].is_punct() && in[j + 1].is_punct('*')) {
        sep = in[j];
        sep->spacing = Spacing::Alone;
        ++j;
      } else {
        fail("`$( ... )` must be followed by `*` or by a separator and `*`");
      }
      std::optional<std::size_t> count;
      std::string first_name;
      check_lengths(next.stream(), count, first_name, 0);
      if (!count) fail("repetition without a list variable");
      for (std::size_t k = 0; k < *count; ++k) {
        if (k > 0 && sep) out.push_back(*sep);
        expand(next.stream(), out, k);
      }
      return j;
    }
    fail("`$` must be followed by a name, `(` or `$`");
  }

  // The common length of the list variables inside a repetition's content.
  void check_lengths(const TokenStream& in, std::optional<std::size_t>& count,
                     std::string& first_name, int depth) const {
    if (depth > kMaxNestingDepth) fail("template nested too deep");
    for (std::size_t i = 0; i < in.size(); ++i) {
      const TokenTree& t = in[i];
      if (t.is_group()) {
        check_lengths(t.stream(), count, first_name, depth + 1);
        continue;
      }
      if (!t.is_punct('$') || i + 1 >= in.size()) continue;
      if (in[i + 1].is_punct('$')) {
        ++i;
        continue;
      }
      if (!in[i + 1].is_ident()) continue;
      const std::string& name = in[i + 1].text;
      const auto* list = std::get_if<std::vector<TokenStream>>(&find(name).value);
      if (!list) continue;
      if (!count) {
        count = list->size();
        first_name = name;
      } else if (*count != list->size()) {
        fail("mismatched repetition lengths: `$" + first_name + "` has " + std::to_string(*count) +
             ", `$" + name + "` has " + std::to_string(list->size()));
      }
    }
  }

  std::string_view tmpl_;
  const QuoteVars& vars_;
};

}  // namespace

void quote_into(TokenStream& out, std::string_view tmpl, const QuoteVars& vars, SpanId span) {
  LexSpans spans;
  spans.span = span;
  Result<TokenStream> lexed = lex(tmpl, spans);
  if (!lexed) {
    panic("quote: malformed template `" + std::string(tmpl) + "`: " + lexed.errors().front().message);
  }
  Expander(tmpl, vars).expand(*lexed, out, std::nullopt);
}

TokenStream quote(std::string_view tmpl, const QuoteVars& vars, SpanId span) {
  TokenStream out;
  quote_into(out, tmpl, vars, span);
  return out;
}

}  // namespace quorvan::toolkit
