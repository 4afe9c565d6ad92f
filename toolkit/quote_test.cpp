/*
 * Checks the template expander from three sides: its printed output, the trees it builds and the
 * messages of its panics. Most tests lex small snippets into bindings, expand a template and
 * compare the printed result. Spacing, spans and group origins are read from the trees instead,
 * since the text comparisons do not spell them out. The last test runs the braced-list overload
 * against the `QuoteVars` one, so that both give the same expansion.
 */
#include "toolkit/quote.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/error.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::toolkit {
namespace {

// A snippet that fails to lex marks the test failed but yields an empty stream, so the remaining
// cases still run.
TokenStream toks(std::string_view text) {
  auto r = lex(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : TokenStream{};
}

// Gives "" when `f` returns normally. The callers look for non-empty text, so a missing panic
// fails them too.
std::string panic_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Panic& p) {
    return p.message;
  }
  return "";
}

TEST(QuoteTest, Substitution) {
  struct Case {
    const char* tmpl;
    QuoteVars vars;
    const char* expected;
  };
  std::vector<TokenStream> fields = {toks("a"), toks("b"), toks("c")};
  std::vector<TokenStream> types = {toks("u32"), toks("Vec<u8>"), toks("(i64, bool)")};
  // The expected strings follow the printer's spacing, not the template's: `Vec<u8>` comes back as
  // `Vec < u8 >`. In the struct case the lists advance together, so three names and three types
  // give three fields with two commas between them.
  const Case cases[] = {
      {"const SYMBOL: $C::Symbol = $C::Symbol::short($lit);",
       {{"C", toks("quorvan_sdk")}, {"lit", make_str_literal("abc")}},
       R"(const SYMBOL : quorvan_sdk::Symbol = quorvan_sdk::Symbol::short("abc") ;)"},
      {"struct S { $($f: $t),* }", {{"f", fields}, {"t", types}},
       "struct S {a : u32 , b : Vec < u8 > , c : (i64 , bool)}"},
      {"$(let $f = 1;)*", {{"f", fields}}, "let a = 1 ; let b = 1 ; let c = 1 ;"},
      {"[$($f)|*]", {{"f", fields}}, "[a | b | c]"},
      {"($($f),*)", {{"f", std::vector<TokenStream>{}}}, "()"},
      // A plain variable inside a repetition repeats with it.
      {"$($C::$f()),*", {{"C", toks("m")}, {"f", fields}}, "m::a() , m::b() , m::c()"},
      {"macro_rules! m { ($$x:expr) => { $$x } }", {}, "macro_rules ! m {($ x : expr) => {$ x}}"},
      {"a $empty b", {{"empty", TokenStream{}}}, "a b"},
      {"-$x", {{"x", toks("-1")}}, "- - 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(print(quote(c.tmpl, c.vars)), c.expected) << c.tmpl;
  }
}

TEST(QuoteTest, SpliceKeepsStructureAndSpacing) {
  // `=$x` must not glue the template's `=` to a spliced `=`.
  TokenStream out = quote("a =$x", {{"x", toks("= b")}});
  // Four trees: `a`, the template's `=`, the spliced `=` and `b`. Index 1 is the template's own,
  // and joint spacing there would make the pair read as `==`.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].spacing, Spacing::Alone);
  // `$$` keeps the joint spacing it had in the template.
  out = quote("$$::x");
  ASSERT_GE(out.size(), 2u);
  EXPECT_TRUE(out[0].is_punct('$'));
  EXPECT_TRUE(out[1].is_punct(':'));
  // Spliced groups stay whole, None-delimited ones included.
  TokenTree none = make_group(Delimiter::None, toks("x + 1"), 9);
  none.origin = 9;
  out = quote("f($e)", {{"e", none}});
  // `out[1]` is the parenthesis group. Its content must be one tree, the invisible group; a
  // flattened splice would give three, `x`, `+` and `1`.
  ASSERT_EQ(out[1].stream().size(), 1u);
  EXPECT_EQ(out[1].stream()[0].origin, 9u);
}

TEST(QuoteTest, SpansTemplateTokensAndKeepsSplicedOnes) {
  TokenTree arg = make_ident("arg", 42);
  TokenStream out = quote("f($a) + 1", {{"a", arg}}, 5);
  // The trees are `f`, the group, `+` and `1`. Only `arg`, inside the group, keeps its own span
  // 42; the others take the 5 passed in.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].span, 5u);
  EXPECT_EQ(out[1].span, 5u);  // the group
  EXPECT_EQ(out[1].stream()[0].span, 42u);
  EXPECT_EQ(out[2].span, 5u);
  EXPECT_EQ(out[3].span, 5u);
  EXPECT_EQ(quote("x")[0].span, kCallSite);

  TokenStream into = toks("first");
  quote_into(into, "second");
  EXPECT_EQ(print(into), "first second");
}

TEST(QuoteTest, ProgrammingErrorsPanic) {
  std::vector<TokenStream> two = {toks("a"), toks("b")};
  std::vector<TokenStream> three = {toks("a"), toks("b"), toks("c")};
  // Each expected text is a fragment of the message, so the cases do not depend on the wording
  // around it.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { quote("$missing"); }, "unbound variable `$missing`"},
      {[&] { quote("$($x $y),*", {{"x", two}, {"y", three}}); },
       "mismatched repetition lengths: `$x` has 2, `$y` has 3"},
      {[&] { quote("$x", {{"x", two}}); }, "list variable `$x` used outside a repetition"},
      {[] { quote("$(a)*", {}); }, "repetition without a list variable"},
      {[&] { quote("$($x)", {{"x", two}}); }, "must be followed by `*`"},
      {[&] { quote("$( $( $x )* )*", {{"x", two}}); }, "nested repetition"},
      {[] { quote("a $"); }, "`$` at the end"},
      {[] { quote("$1"); }, "`$` must be followed by a name"},
      {[] { quote("f(", {}); }, "malformed template"},
  };
  for (const auto& [f, expected] : cases) {
    std::string m = panic_message(f);
    EXPECT_NE(m.find(expected), std::string::npos) << m;
  }
}

// Bindings written at the call refer to the caller's streams, take
// temporaries over (moved into the output when used once) and give the same
// expansion as a QuoteVars.
TEST(QuoteTest, BracedBindings) {
  TokenStream c = toks("m");
  std::vector<TokenStream> fields = {toks("a"), toks("b")};
  // `$C`, `$x` and `$y` each appear twice, inside and outside the repetition, so a temporary bound
  // to `x` or `y` must survive its first use. With these bindings the expansion is `m::f(1);`,
  // then `m::a(1) + z, m::b(1) + z`, then `z`.
  const char* tmpl = "$C::f($x); $($C::$f($x) + $y),* $y";
  QuoteVars vars = {{"C", c}, {"f", fields}, {"x", toks("1")}, {"y", make_ident("z")}};
  std::string expected = print(quote(tmpl, vars));
  EXPECT_EQ(print(quote(tmpl, {{"C", c}, {"f", fields}, {"x", toks("1")}, {"y", make_ident("z")}})),
            expected);
  // Temporaries used once are moved; a list's elements once each.
  EXPECT_EQ(print(quote("$a $($l)* $b", {{"a", toks("x y")},
                                         {"l", std::vector<TokenStream>{toks("p"), toks("q")}},
                                         {"b", TokenStream{}}})),
            "x y p q");
  // A plain temporary inside a repetition repeats.
  EXPECT_EQ(print(quote("$($f $t),*", {{"f", fields}, {"t", toks("u8")}})), "a u8 , b u8");
  // `c` and `fields` were bound by name, so the calls above must leave them intact; moving from
  // them would empty the caller's streams.
  EXPECT_EQ(print(c), "m");
  EXPECT_EQ(fields.size(), 2u);
  // The stream being appended to, bound as a variable, is the one before.
  TokenStream out = toks("s");
  // Both `$o` must give the `s` that `out` held before the call. Reading the growing stream
  // instead would put the tokens just appended into the splice as well.
  quote_into(out, "+ $o + $o", {{"o", out}});
  EXPECT_EQ(print(out), "s + s + s");
  EXPECT_EQ(panic_message([] { quote("$nope", {{"x", TokenStream{}}}); }),
            "quote: unbound variable `$nope` in template `$nope`");
}

}  // namespace
}  // namespace quorvan::toolkit
