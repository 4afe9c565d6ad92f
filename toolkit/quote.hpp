// The token builder: Rust code templates with named holes.
//
//   quote("const SYMBOL: $C::Symbol = $C::Symbol::short($lit);",
//         {{"C", crate_path}, {"lit", lit}})
//
// `$name` splices the tokens bound to `name`; `$( ... ) SEP *` repeats its
// content once per element of the list variables named inside it (all of
// the same length), with the optional one-character separator SEP between
// repetitions; `$$` is a literal `$`. Tokens written in the template get the
// builder's span (the call site unless overridden); spliced tokens keep their
// own. Templates are the library's own text: a malformed template or an
// unbound name is a programming error and panics.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/token.hpp"

namespace quorvan::toolkit {

struct QuoteVar {
  // All compiled once, in quote.cpp: every template's bindings copy and
  // destroy them, and the variant is costly to instantiate in each file.
  QuoteVar(TokenStream s);
  QuoteVar(TokenTree t);
  QuoteVar(std::vector<TokenStream> list);
  QuoteVar(const QuoteVar&);
  QuoteVar(QuoteVar&&) noexcept;
  QuoteVar& operator=(const QuoteVar&);
  QuoteVar& operator=(QuoteVar&&) noexcept;
  ~QuoteVar();
  std::variant<TokenStream, std::vector<TokenStream>> value;
};

using QuoteVars = std::vector<std::pair<std::string, QuoteVar>>;

TokenStream quote(std::string_view tmpl, const QuoteVars& vars = {}, SpanId span = kCallSite);

// Appends the expansion to `out`.
void quote_into(TokenStream& out, std::string_view tmpl, const QuoteVars& vars = {},
                SpanId span = kCallSite);

}  // namespace quorvan::toolkit
