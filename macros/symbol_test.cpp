/*
 * Checks the symbol expansions by comparing the printed output tokens, or by taking the emitted
 * compile errors apart into message and span. Macro inputs pass through the wire encoding first,
 * which gives their trees the numbered spans and origins that the expectations refer to. The later
 * tests call short_or_long and short_symbol directly, with literals and paths built by hand.
 */
#include "macros/symbol.hpp"

#include <gtest/gtest.h>

#include "macros/entries.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::macros {
namespace {

using namespace toolkit;

// Token texts joined by blanks, groups shown with their delimiters.
std::string text_of(const TokenStream& s) {
  // Walks with an explicit stack of stream and position. closers has one entry fewer than stack,
  // because the outermost stream has no delimiter to close.
  std::string out;
  std::vector<std::pair<const TokenStream*, std::size_t>> stack{{&s, 0}};
  std::vector<char> closers;
  while (!stack.empty()) {
    auto& [str, i] = stack.back();
    if (i == str->size()) {
      stack.pop_back();
      if (!closers.empty()) {
        if (closers.back() != ' ') out += std::string(" ") + closers.back();
        closers.pop_back();
      }
      continue;
    }
    const TokenTree& t = (*str)[i++];
    if (!out.empty()) out += ' ';
    if (t.is_group()) {
      // The enumerator's number picks the character, so both strings must follow the order of
      // Delimiter: parenthesis, brace, bracket, none. A None group has a blank closer, which the
      // loop above leaves out.
      int d = static_cast<int>(t.delimiter);
      out += "({[ "[d];
      closers.push_back(")}] "[d]);
      stack.push_back({&t.stream(), 0});
    } else {
      out += t.text;
    }
  }
  return out;
}

// The input tokens as the compiler would hand them over: numbered spans.
Invocation invocation(Macro m, TokenStream item) {
  // Encoding and decoding numbers the trees from 1, a group before its contents: for a None group
  // holding "a" and followed by x, the group is 1, the literal 2 and x 3.
  wire::Request r = wire::decode_request(wire::encode_request(0, std::nullopt, {}, item));
  Invocation inv;
  inv.macro = m;
  inv.item = r.item;
  return inv;
}

struct Error {
  std::string message;
  SpanId start, end;
};

// The compile errors of an output made only of them.
std::vector<Error> errors_of(const TokenStream& out) {
  std::vector<Error> errs;
  // `:: core :: compile_error ! { "message" }`
  EXPECT_EQ(out.size() % 8, 0u);
  // Each error is eight trees, since every `::` is two puncts: compile_error sits at index 5 and
  // the group with the message at index 7.
  for (std::size_t i = 0; i + 8 <= out.size(); i += 8) {
    EXPECT_TRUE(out[i + 5].is_ident("compile_error"));
    const TokenTree& group = out[i + 7];
    errs.push_back({group.stream()[0].value, out[i].span, group.span});
  }
  return errs;
}

TokenTree lit(std::string_view source) { return make_verbatim_literal(source); }

TEST(SymbolShort, ValidLiteralBecomesAConstantBlockKeepingTheLiteral) {
  for (auto [m, crate] : {std::pair{Macro::symbol_short, "quorvan_sdk"},
                          std::pair{Macro::internal_symbol_short, "crate"}}) {
    Invocation inv = invocation(m, {lit("r\"abc\"")});
    TokenStream out = expand(inv);
    std::string c(crate);
    EXPECT_EQ(text_of(out), "{ # [ allow ( deprecated ) ] const SYMBOL : " + c + " : : Symbol = " + c +
                                " : : Symbol : : short ( r\"abc\" ) ; SYMBOL }");
    // Counted from the back of the block: SYMBOL, the semicolon, then the argument group of the
    // call.
    const TokenTree& call = out[0].stream()[out[0].stream().size() - 3];
    ASSERT_TRUE(call.is_group(Delimiter::Parenthesis));
    EXPECT_EQ(call.stream()[0].origin, 1u) << "the literal goes back as written";
    EXPECT_EQ(out[0].span, kCallSite);
  }
}

TEST(SymbolShort, AcceptsEveryStringFormAndLooksThroughNoneGroups) {
  // Nine characters are the most that fit. The escapes in the third input decode to A_z, which is
  // valid although the source text holds backslashes and braces.
  const TokenStream inputs[] = {
      {lit("\"\"")},
      {lit("\"abcdefghi\"")},
      {lit("\"\\x41_\\u{7a}\"")},
      {lit("r#\"a_b\"#")},
      {make_group(Delimiter::None, {lit("\"abc\"")})},
  };
  for (const auto& in : inputs) {
    TokenStream out = expand(invocation(Macro::symbol_short, in));
    ASSERT_EQ(out.size(), 1u) << text_of(in);
    EXPECT_TRUE(out[0].is_group(Delimiter::Brace)) << text_of(out);
  }
}

TEST(SymbolShort, EachErrorIsAloneAtItsToken) {
  struct Case {
    TokenStream input;
    std::string message;
    SpanId span;
  };
  // The number in a bad char message is a byte: é is encoded as 0xC3 0xA9, so the first one
  // reported is 195. Lengths are bytes as well, so five é count as 10 and exceed 9.
  const Case cases[] = {
      {{}, "unexpected end of input, expected string literal", 0},
      {{make_ident("abc")}, "expected string literal", 1},
      {{lit("b\"abc\"")}, "expected string literal", 1},
      {{lit("'a'")}, "expected string literal", 1},
      {{lit("\"abc\"suffix")}, "expected string literal", 1},
      {{lit("\"a\""), make_punct(','), lit("\"b\"")}, "unexpected token", 2},
      {{make_group(Delimiter::None, {lit("\"a\"")}), make_ident("x")}, "unexpected token", 3},
      {{make_group(Delimiter::Parenthesis, {lit("\"abc\"")})}, "expected string literal", 1},
      {{lit("\"a-b\"")}, "symbol bad char: encountered 45, supported range [a-zA-Z0-9_]", 1},
      {{lit("\"a b\"")}, "symbol bad char: encountered 32, supported range [a-zA-Z0-9_]", 1},
      {{lit("\"h\\u{e9}llo\"")}, "symbol bad char: encountered 195, supported range [a-zA-Z0-9_]", 1},
      {{lit("\"abcdefghij\"")}, "symbol too long: length 10, max 9", 1},
      {{lit("\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"")}, "symbol too long: length 10, max 9", 1},
  };
  for (const auto& c : cases) {
    Invocation inv = invocation(Macro::symbol_short, c.input);
    auto errs = errors_of(expand(inv));
    ASSERT_EQ(errs.size(), 1u) << c.message;
    EXPECT_EQ(errs[0].message, c.message);
    EXPECT_EQ(errs[0].start, c.span) << c.message;
    EXPECT_EQ(errs[0].end, c.span) << c.message;
  }
}

TEST(ShortOrLong, LongTextsAreBuiltAtRunTime) {
  TokenStream crate{make_ident("quorvan_sdk")};
  TokenStream env{make_punct('&'), make_ident("self"), make_punct('.'), make_ident("env")};
  struct Case {
    std::string_view literal;
    std::string expected;
  };
  // "transfer" has 8 bytes and stays a constant; "transfer_from" has 13 and needs the environment.
  const Case cases[] = {
      {"\"transfer\"",
       "{ # [ allow ( deprecated ) ] const SYMBOL : quorvan_sdk : : Symbol = quorvan_sdk : : "
       "Symbol : : short ( \"transfer\" ) ; SYMBOL }"},
      {"\"transfer_from\"", "{ quorvan_sdk : : Symbol : : new ( & self . env , \"transfer_from\" ) }"},
      // Long texts are not examined, bad characters or not.
      {"\"a-b-c-d-e-f\"", "{ quorvan_sdk : : Symbol : : new ( & self . env , \"a-b-c-d-e-f\" ) }"},
      {"\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"",
       "{ quorvan_sdk : : Symbol : : new ( & self . env , \"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\" ) }"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(short_or_long(crate, env, lit(c.literal))), c.expected);

  // A short text with a bad character has no run-time way out, and the error takes the literal's
  // own span, set to 7 here.
  auto errs = errors_of(short_or_long(crate, env, make_verbatim_literal("\"a-b\"", 7)));
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].message, "symbol bad char: encountered 45, supported range [a-zA-Z0-9_]");
  EXPECT_EQ(errs[0].start, 7u);
}

TEST(ShortSymbol, BuiltStringLiteralsUseTheirValue) {
  // The value is the three characters a, quote, b, so the character reported is the quote, 34.
  TokenStream out = short_symbol({make_ident("crate")}, make_str_literal("a\"b"));
  auto errs = errors_of(out);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].message, "symbol bad char: encountered 34, supported range [a-zA-Z0-9_]");
}

}  // namespace
}  // namespace quorvan::macros
