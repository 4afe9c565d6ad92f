/*
 * Expands a string literal into tokens that name an SDK symbol, or into a compile error at the
 * token at fault. The macro entry points fetch the literal through a cursor that sees past
 * None-delimited groups, then hand it to the shared builder with their crate name. The builders
 * decode the literal's value only to check it during expansion; the tokens they emit carry the
 * literal tree they were given. A value that passes becomes a constant block, and short_or_long
 * sends one that is too long to a run-time constructor.
 */
#include "macros/symbol.hpp"

#include <optional>
#include <string>
#include <vector>

#include "env_common/symbol.hpp"
#include "macros/entries.hpp"
#include "macros/sdk.hpp"
#include "toolkit/literal.hpp"

namespace quorvan::macros {

namespace {

using toolkit::Delimiter;
using toolkit::make_group;
using toolkit::make_ident;
using toolkit::make_punct;
using toolkit::push_punct;
using toolkit::Spacing;
using toolkit::TokenStream;
using toolkit::TokenTree;

// `{C}::Symbol`
void push_symbol_path(TokenStream& out, const TokenStream& crate_path) {
  toolkit::append(out, crate_path);
  push_punct(out, "::");
  out.push_back(make_ident(sdk::kSymbol));
}

// Checks nothing itself: both callers come here only after try_from_small_str has accepted the
// value.
TokenStream const_block(const TokenStream& crate_path, const TokenTree& literal) {
  TokenStream body;
  body.push_back(make_punct('#'));
  body.push_back(make_group(Delimiter::Bracket,
                            {make_ident("allow"),
                             make_group(Delimiter::Parenthesis, {make_ident("deprecated")})}));
  body.push_back(make_ident("const"));
  body.push_back(make_ident("SYMBOL"));
  body.push_back(make_punct(':'));
  push_symbol_path(body, crate_path);
  body.push_back(make_punct('='));
  push_symbol_path(body, crate_path);
  push_punct(body, "::");
  body.push_back(make_ident(sdk::kSymbolShort));
  body.push_back(make_group(Delimiter::Parenthesis, {literal}));
  body.push_back(make_punct(';'));
  // With no semicolon after it, this name is the block's value, so the block can stand where an
  // expression is expected.
  body.push_back(make_ident("SYMBOL"));
  return {make_group(Delimiter::Brace, std::move(body))};
}

// The literal's value, or nullopt when it is no string literal.
std::optional<std::string> literal_value(const TokenTree& literal) {
  if (!literal.is_literal()) return std::nullopt;
  // This form already holds its value, while any other literal has to be decoded from its source
  // text, which can fail and give nullopt.
  if (literal.form == toolkit::LiteralForm::Str) return literal.value;
  return toolkit::string_literal_value(literal.text);
}

TokenStream not_a_string(const TokenTree& literal) {
  return toolkit::to_compile_error(toolkit::error_at(literal.span, "expected string literal"));
}

// Walks a stream with None-delimited groups made transparent.
class Cursor {
 public:
  explicit Cursor(const TokenStream& s) { stack_.push_back({&s, 0}); }

  // The next token that is not a None-delimited group, or null at the end.
  const TokenTree* next() {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.i == f.s->size()) {
        stack_.pop_back();
        continue;
      }
      // The index moves on before a group is pushed, so the parent resumes behind the group, and
      // f, which the push may invalidate, is not used again.
      const TokenTree& t = (*f.s)[f.i++];
      if (t.is_group(Delimiter::None)) {
        stack_.push_back({&t.stream(), 0});
        continue;
      }
      return &t;
    }
    return nullptr;
  }

 private:
  struct Frame {
    const TokenStream* s;
    std::size_t i;
  };
  std::vector<Frame> stack_;
};

TokenStream expand_symbol(const Invocation& inv, std::string_view crate) {
  auto lit = parse_lit_str(inv.item);
  if (!lit) return toolkit::to_compile_errors(lit.errors());
  return short_symbol({make_ident(crate)}, *lit);
}

}  // namespace

toolkit::Result<TokenTree> parse_lit_str(const TokenStream& input) {
  Cursor c(input);
  const TokenTree* first = c.next();
  if (first == nullptr) {
    return toolkit::error_at(toolkit::kCallSite, "unexpected end of input, expected string literal");
  }
  // The first token is judged before any later one, so a wrong first token hides extra tokens
  // behind it.
  if (!toolkit::is_string_literal(*first)) return toolkit::error_at(first->span, "expected string literal");
  if (const TokenTree* extra = c.next()) return toolkit::error_at(extra->span, "unexpected token");
  return *first;
}

TokenStream short_symbol(const TokenStream& crate_path, const TokenTree& literal) {
  auto value = literal_value(literal);
  if (!value) return not_a_string(literal);
  auto sym = env_common::Symbol::try_from_small_str(*value);
  if (auto* err = std::get_if<env_common::SymbolError>(&sym)) {
    return toolkit::to_compile_error(toolkit::error_at(literal.span, env_common::to_string(*err)));
  }
  return const_block(crate_path, literal);
}

TokenStream short_or_long(const TokenStream& crate_path, const TokenStream& env,
                          const TokenTree& literal) {
  auto value = literal_value(literal);
  if (!value) return not_a_string(literal);
  auto sym = env_common::Symbol::try_from_small_str(*value);
  auto* err = std::get_if<env_common::SymbolError>(&sym);
  if (err == nullptr) return const_block(crate_path, literal);
  // Only excess length leads to the run-time form. The length error comes ahead of the character
  // check: "a-b" fails here on its dash, while the eleven bytes of "a-b-c-d-e-f" pass on to the
  // run-time call.
  if (err->kind != env_common::SymbolError::Kind::SymbolTooLong) {
    return toolkit::to_compile_error(toolkit::error_at(literal.span, env_common::to_string(*err)));
  }
  TokenStream body;
  push_symbol_path(body, crate_path);
  push_punct(body, "::");
  body.push_back(make_ident(sdk::kSymbolNew));
  // env may be several tokens; `&self.env` gives the arguments `(&self.env, lit)`.
  TokenStream call_args = env;
  call_args.push_back(make_punct(','));
  call_args.push_back(literal);
  body.push_back(make_group(Delimiter::Parenthesis, std::move(call_args)));
  return {make_group(Delimiter::Brace, std::move(body))};
}

TokenStream expand_symbol_short(const Invocation& inv) { return expand_symbol(inv, sdk::kCrateName); }

TokenStream expand_internal_symbol_short(const Invocation& inv) {
  return expand_symbol(inv, sdk::kCrateSelf);
}

}  // namespace quorvan::macros
