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
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// One binding of a braced list written at the call,
//   quote("...", {{"C", crate_path}, {"f", std::move(fields)}})
// which the call takes in place of a QuoteVars: a named stream or list is
// referred to (not copied) for the call's duration, and a temporary is kept
// and, when the template uses it once, moved into the output.
class QuoteArg {
 public:
  template <class T, std::enable_if_t<std::is_constructible_v<QuoteVar, T&&>, int> = 0>
  QuoteArg(std::string_view name, T&& value) : name_(name) {
    using V = std::remove_cv_t<std::remove_reference_t<T>>;
    constexpr bool named = std::is_lvalue_reference_v<T>;
    if constexpr (named && std::is_same_v<V, TokenStream>) {
      stream_ = &value;
    } else if constexpr (named && std::is_same_v<V, std::vector<TokenStream>>) {
      list_ = &value;
    } else if constexpr (named && std::is_same_v<V, QuoteVar>) {
      refer(value);
    } else {
      own_.emplace(std::forward<T>(value));
    }
  }
  QuoteArg(const QuoteArg&) = delete;
  QuoteArg& operator=(const QuoteArg&) = delete;

  std::string_view name() const { return name_; }
  const TokenStream* stream() const;
  const std::vector<TokenStream>* list() const;
  // The value when it is this binding's own (a temporary), else null.
  QuoteVar* own() const { return own_ ? &*own_ : nullptr; }

 private:
  void refer(const QuoteVar& v);

  std::string_view name_;
  const TokenStream* stream_ = nullptr;
  const std::vector<TokenStream>* list_ = nullptr;
  mutable std::optional<QuoteVar> own_;
};

TokenStream quote(std::string_view tmpl, const QuoteVars& vars = {}, SpanId span = kCallSite);
TokenStream quote(std::string_view tmpl, std::initializer_list<QuoteArg> vars,
                  SpanId span = kCallSite);

// Appends the expansion to `out`.
void quote_into(TokenStream& out, std::string_view tmpl, const QuoteVars& vars = {},
                SpanId span = kCallSite);
void quote_into(TokenStream& out, std::string_view tmpl, std::initializer_list<QuoteArg> vars,
                SpanId span = kCallSite);

}  // namespace quorvan::toolkit
