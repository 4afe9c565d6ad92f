/*
 * Checks the one-line and the laid-out print forms in two ways: against exact expected text, and
 * by round trips that lex source, print the trees, lex the result and compare both sets of trees.
 * The exact-text tests pin down where blanks and line breaks go; the round trips, over a fixed
 * corpus and over random pieces, check that those choices leave the lexed trees unchanged. A last
 * test prints a very deep tree, which a walk using one call per level could not be relied on to
 * survive. The tests share two helpers but no state, so they can run in any order.
 */
#include "toolkit/printer.hpp"

#include <gtest/gtest.h>

#include <random>

#include "toolkit/lexer.hpp"

namespace quorvan::toolkit {
namespace {

TokenStream toks(std::string_view text) {
  auto r = lex(text);
  // A non-fatal check: a source that does not lex is reported and the test goes on with an empty
  // stream, so a mismatch reported after it may only be a consequence.
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : TokenStream{};
}

// Structural equality of trees: kind, text, spacing and delimiters. The
// pretty form prints `#!` tight, so there the spacing of a `#` before `!`
// may differ.
bool same(const TokenStream& a, const TokenStream& b, bool pretty = false) {
  // Must come first, as the loop indexes `b` by the positions of `a`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    if (x.kind != y.kind || x.text != y.text) return false;
    // Waives only the spacing of the `#`; its text is already compared, and the `!` after it gets
    // the full check on the next pass.
    bool hash_bang = pretty && x.is_punct('#') && i + 1 < a.size() && a[i + 1].is_punct('!');
    if (x.is_punct() && x.spacing != y.spacing && !hash_bang) return false;
    if (x.is_group() &&
        (x.delimiter != y.delimiter || !same(x.stream(), y.stream(), pretty))) {
      return false;
    }
  }
  return true;
}

TEST(PrinterTest, CanonicalSpacing) {
  const std::pair<const char*, const char*> cases[] = {
      {"a::b(x, y) {}", "a::b(x , y) {}"},
      {"::core::compile_error!{\"m\"}", "::core::compile_error ! {\"m\"}"},
      {"x: ::std::T", "x : ::std::T"},
      {"impl ::core::Any for <T as Tr>::X", "impl ::core::Any for < T as Tr >::X"},
      {"Vec::<u8>::new()", "Vec::< u8 >::new()"},
      {"use a::{b, c::*};", "use a::{b , c::*} ;"},
      {"#[doc = \"x\"] #![attr]", "#[doc = \"x\"] #![attr]"},
      {"&'a mut [u8; 32]", "& 'a mut [u8 ; 32]"},
      {"x += 1; a->b", "x += 1 ; a -> b"},
      {"let x = (a, b);", "let x = (a , b) ;"},
      {"f(x)[0](y)", "f(x)[0](y)"},
      {"vec![1]", "vec ![1]"},
      {"fn f() -> Self { g() }", "fn f() -> Self {g()}"},
  };
  // In `Vec::<u8>`, a finished `::` would get a blank before `<`; it prints tight because its
  // second colon is itself joint to the `<`. In `vec![1]`, the `!` follows a word and gets a
  // blank, while a bracket after an alone `!` gets none, hence `vec ![1]`.
  for (const auto& [in, expected] : cases) {
    EXPECT_EQ(print(toks(in)), expected) << in;
  }
}

TEST(PrinterTest, BuiltTreesPrintSafely) {
  // None-delimited groups print their content only.
  TokenStream ts = {make_ident("a"), make_group(Delimiter::None, toks("b + c")),
                    make_group(Delimiter::None, {}), make_ident("d")};
  // The walker reports no step for a None group, so blanks depend on the visible neighbours alone:
  // the empty group before `d` adds no second blank.
  EXPECT_EQ(print(ts), "a b + c d");
  // A joint `/` must not turn into a comment opener.
  TokenStream slash;
  push_punct(slash, "//");
  slash.push_back(make_ident("x"));
  std::string text = print(slash);
  auto relexed = lex(text);
  ASSERT_TRUE(relexed.ok());
  // Two slashes and `x`. Printed tight, `//` would start a comment and swallow the `x`.
  EXPECT_EQ(relexed->size(), 3u) << text;
  // Built literals print their source text.
  EXPECT_EQ(print(make_str_literal("a\"b")), R"("a\"b")");
  EXPECT_EQ(print(make_suffixed_int(7, "u32")), "7u32");
}

// Printing and re-lexing gives back the same trees.
TEST(PrinterTest, RoundTrip) {
  const char* corpus[] = {
      "pub struct Counter { pub count: u32, owner: Address }",
      "impl<'a, T: Clone + 'a> Trait for &'a T where T: ?Sized { fn f(&self) -> &'a T { self } }",
      "#[derive(Clone, Debug)] #[repr(u32)] pub enum E { A = 1, B = 2 }",
      "//! crate doc\n/// item doc \"quoted\" #\nfn f() {}",
      "let s = r#\"raw \"string\"\"#; let b = b\"\\x00\\xff\"; let c = '\\u{1F600}';",
      "x <<= 1; y >>= 2; a..=b; c..d; e ..; ..f; g.0.1; h?; !i; -j",
      "match x { Some(v) if v >= 0 => v, _ => -1, }",
      "macro_rules! m { ($($x:expr),* $(,)?) => { $crate::f($($x),*) }; }",
      "async move || -> u8 { 1u8 } as u16 @ ~ ^ % | & $",
      "a::<b::<c>>::d(e::f { g: h::i })",
      "x/ /y",
      "let v = 1.5e10f64 + 0x1Fu8 as f64 + 0b11 + 0o7 + 1_000_000;",
      "'label: loop { break 'label; }",
      "c\"cstr\" cr#\"raw\"# br\"b\"",
  };
  for (const char* src : corpus) {
    TokenStream first = toks(src);
    for (bool pretty : {false, true}) {
      std::string text = pretty ? print_pretty(first) : print(first);
      auto again = lex(text);
      // Fatal, because the next line dereferences `again`.
      ASSERT_TRUE(again.ok()) << text;
      EXPECT_TRUE(same(first, *again, pretty)) << src << "\n=> " << text;
    }
  }
}

// Random runs of token pieces: whatever lexes must print and re-lex to the
// same trees; whatever does not lex gets an error, never a crash.
TEST(PrinterTest, RoundTripOfRandomPieces) {
  const char* pieces[] = {
      "a", "_", "r#x", "'a", "'b'", "1", "1.5", "0x1f", "1e3", "\"s\"", "r#\"q\"#", "b\"x\"",
      "c\"z\"", "b'a'", "(", ")", "[", "]", "{", "}", "::", ":", "=", ">", "<", "!", "#", "$",
      "/", "*", "//x\n", "/*c*/", "/// d\n", "//! e\n", "/** f */", " ", "\n", ".", "..", ",",
      ";", "&", "|", "-", "+", "'", "\"", "\\", "\u00e9", "\xff", "\r\n", "\r", "u8", "self",
      "mut", "?", "@", "~", "%", "^"};
  // The fixed seed, with `%` in place of a library distribution, gives the same sources on each
  // run and platform, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string src;
    // Joins 0 to 15 pieces with nothing between them, so neighbours can merge into other tokens,
    // such as `/` and `*` into a comment opener. No pieces gives the empty source.
    for (int k = static_cast<int>(rng() % 16); k > 0; --k) src += pieces[rng() % std::size(pieces)];
    auto first = lex(src);
    if (!first.ok()) {
      EXPECT_FALSE(first.errors().front().message.empty());
      continue;
    }
    for (bool pretty : {false, true}) {
      std::string text = pretty ? print_pretty(*first) : print(*first);
      auto again = lex(text);
      ASSERT_TRUE(again.ok()) << src << "\n=> " << text;
      ASSERT_TRUE(same(*first, *again, pretty)) << src << "\n=> " << text;
    }
  }
}

TEST(PrinterTest, Pretty) {
  // The `;` in `[0u8; 4]` breaks no line, since only top level and braces count as statement
  // level. The comma after `u32` does not either, as it follows no closing brace.
  EXPECT_EQ(print_pretty(toks("#[derive(Clone)] pub struct S { a: u32, b: Vec<u8>, }"
                              " impl S { fn f(&self) -> u32 { let x = [0u8; 4]; x.len() as u32 } }"
                              " fn g() {} mod m { struct T; }")),
            "#[derive(Clone)]\n"
            "pub struct S {\n"
            "    a: u32, b: Vec < u8 >,\n"
            "}\n"
            "impl S {\n"
            "    fn f(&self) -> u32 {\n"
            "        let x = [0u8; 4];\n"
            "        x . len() as u32\n"
            "    }\n"
            "}\n"
            "fn g() {}\n"
            "mod m {\n"
            "    struct T;\n"
            "}\n");
  // `else` and `;` hold back the line break that a closing brace otherwise brings.
  EXPECT_EQ(print_pretty(toks("if a { b } else { c };")),
            "if a {\n    b\n} else {\n    c\n};\n");
  // The comma after `}` stays on that line and then ends it.
  EXPECT_EQ(print_pretty(toks("match x { A => { 1 }, B => 2, }")),
            "match x {\n    A => {\n        1\n    },\n    B => 2,\n}\n");
  // No blank inside `name!`, `#!` or `::`, nor before `,` and `;` (but after
  // an alone punct, which must re-lex alone); operators keep theirs.
  const std::pair<const char*, const char*> tight[] = {
      {"macro_rules! m { () => {}; }", "macro_rules! m {\n    () => {};\n}\n"},
      {"let v = vec![1, 2]; f!(x); g! {}", "let v = vec![1, 2];\nf!(x);\ng! {}\n"},
      {"#![no_std]\n//! doc\nuse ::core::fmt;", "#![no_std]\n#![doc = \" doc\"]\nuse ::core::fmt;\n"},
      {"return; break 'a; [x, &,] [& ,]", "return;\nbreak 'a;\n[x, &,][& ,]\n"},
      {"a != b; x = a!= b", "a != b;\nx = a != b\n"},
      // `name: Type` and its kin; `::` stays a path.
      {"fn f<T: Tr>(x: T, y: ::a::B) where 'a: 'b { 'l: loop {} S { a: 1 } }",
       "fn f < T: Tr > (x: T, y: ::a::B) where 'a: 'b {\n    'l: loop {}\n"
       "    S {\n        a: 1\n    }\n}\n"},
      // Unary operators before their operand; binary ones keep their blanks.
      {"static X: [u8; 2] = *b\"ab\"; f(&x, &mut y, -1, !a, *p, &'a T, &[0], -(z))",
       "static X: [u8; 2] = *b\"ab\";\nf(&x, &mut y, -1, !a, *p, &'a T, &[0], -(z))\n"},
      {"a & b - c * d; x && !y; a - -b; x ? - 1; true & x; return -1;",
       "a & b - c * d;\nx && !y;\na - -b;\nx ? - 1;\ntrue & x;\nreturn -1;\n"},
      {"impl !Send for *const T {}", "impl !Send for *const T {}\n"},
      {"f(#[allow(x)] &y); use a::*; & &x; f(& {1})",
       "f(#[allow(x)] &y);\nuse a::*;\n& &x;\nf(&{\n    1\n})\n"},
      {"fn f() -> ! {}", "fn f() -> ! {}\n"},
      {"f(&&x, &*y); a && b; *&z; !!w", "f(&&x, &*y);\na && b;\n*&z;\n!!w\n"},
  };
  // In `&&x` the run of `&` starts where an operand may, so its last `&` is unary and tight; in `a
  // && b` it starts after a word, so the blank stays. In `x ? - 1` the `?` ends an operand, which
  // makes the `-` binary.
  for (const auto& [in, expected] : tight) {
    EXPECT_EQ(print_pretty(toks(in)), expected) << in;
  }
  // With nothing printed the output is still at a line start, so no final line break is added.
  EXPECT_EQ(print_pretty({}), "");
}

TEST(PrinterTest, DeepTreesPrintWithoutRecursion) {
  TokenTree t = make_ident("x");
  for (int i = 0; i < 200000; ++i) t = make_group(Delimiter::Parenthesis, {t});
  std::string flat = print(t);
  // 200000 openers, 200000 closers and the `x`, with no blanks inside.
  EXPECT_EQ(flat.size(), 400001u);
  // Parentheses break no lines, so the pretty form adds just the final line break.
  EXPECT_EQ(print_pretty({t}), flat + "\n");
  // Release the deep tree one level at a time (its destructor recurses).
  while (t.is_group()) {
    // The copy keeps the inner tree alive while the assignment drops the outer group that holds
    // it; assigning straight from `t.stream()[0]` would read from a stream being released.
    TokenTree inner = t.stream()[0];
    t = inner;
  }
}

}  // namespace
}  // namespace quorvan::toolkit
