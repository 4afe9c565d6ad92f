/*
 * Checks the Rust lexer by turning its token trees into short strings and comparing them with
 * expected ones. Table cases go through lex or lex_file into describe, which shows shape, text and
 * joint spacing; a failed lex becomes an "error: " string, so good and bad inputs can share a
 * table. Separate tests cover what that picture leaves out: spans, origins, recorded positions,
 * the place an error points at, and the nesting bound. The last test renders lex and lex_flat
 * results through the two kinds overloads and requires the same string or the same error message.
 */
#include "toolkit/lexer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/literal.hpp"

namespace quorvan::toolkit {
namespace {

// A structural picture of trees: idents and literals as their text, puncts
// as their character with `^` when joint, groups as their delimiters.
std::string describe(const TokenStream& ts) {
  // The separator goes in front of a tree and only once something has been written. Since the
  // content of a group is rendered by a recursive call with its own empty string, `f()` gives `f
  // ()` and no blank follows an opener.
  std::string out;
  for (const auto& t : ts) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal:
        out += t.text;
        break;
      case TokenKind::Punct:
        out += t.text;
        if (t.spacing == Spacing::Joint) out += '^';
        break;
      case TokenKind::Group: {
        // Indexed by the numeric value of the delimiter, so the order must follow the enumerators;
        // reordering them prints wrong pairs, and a fifth one would read past the array.
        const char* d[] = {"()", "{}", "[]", "<>"};
        const char* pair = d[static_cast<int>(t.delimiter)];
        out += pair[0];
        out += describe(t.stream());
        out += pair[1];
        break;
      }
    }
  }
  return out;
}

std::string lex_describe(std::string_view text) {
  auto r = lex(text);
  // The first error's message stands in for the picture, so an input that wrongly lexes, or
  // wrongly fails, shows up as a plain string mismatch. Where the error points is not part of the
  // string.
  if (!r) return "error: " + r.errors().front().message;
  return describe(*r);
}

// Both members are C strings, so an input ends at its first NUL byte; a case with an embedded NUL
// could not be written with this type.
struct Case {
  const char* text;
  const char* expected;
};

TEST(LexerTest, Tokens) {
  const Case cases[] = {
      {"", ""},
      {"  \t\n ", ""},
      {"a b_c _ _x \u00e9t\u00e9 \u6f22\u5b57", "a b_c _ _x \u00e9t\u00e9 \u6f22\u5b57"},
      {"r#type r#fn", "r#type r#fn"},
      {"a::b::<C>", "a :^ : b :^ :^ < C >"},
      {"x += 1; y>>=2", "x +^ = 1 ; y >^ >^ = 2"},
      {"a->b => c", "a -^ > b =^ > c"},
      {"&'a str", "& '^ a str"},
      {"'static '_ 'a: loop", "'^ static '^ _ '^ a : loop"},
      // Raw lifetimes and labels: one lifetime whose identifier is raw.
      {"'r#a 'r#fn: loop { break 'r#fn; } 'r#static",
       "'^ r#a '^ r#fn : loop {break '^ r#fn ;} '^ r#static"},
      {"'r #a 'r#1 'ra#b", "'^ r # a '^ r # 1 '^ ra # b"},
      {"#[derive(Clone)]", "# [derive (Clone)]"},
      {"#![no_std]", "#^ ! [no_std]"},
      {"$crate ? ..= ..", "$ crate ? .^ .^ = .^ ."},
      {"a+/* c */+b", "a + + b"},
      {"a+//c\n+b", "a + + b"},
      {"1+-2", "1 +^ - 2"},
      {"f(x, [y], {z})", "f (x , [y] , {z})"},
      {"@ ~ % ^ | !", "@ ~ % ^ | !"},
      {"\xEF\xBB\xBF" "a", "a"},
  };
  for (const auto& c : cases) {
    // An expectation that fails does not stop the loop, and the streamed input tells which row it
    // was.
    EXPECT_EQ(lex_describe(c.text), c.expected) << c.text;
  }
}

TEST(LexerTest, Literals) {
  // The dots are the delicate part. `2.` keeps its dot, but `1..2` and `1.max(2)` leave it as a
  // punct because a second dot or an identifier follows. `x.0.1` gives the single float `0.1`
  // after the first dot, as the lexer knows nothing of field access. A suffix stays in the same
  // token as its literal.
  const Case cases[] = {
      {"0 42 1_000 0xFF 0o17 0b1010_1010", "0 42 1_000 0xFF 0o17 0b1010_1010"},
      {"1u8 2i128 3usize 0x1f32 0xffu8", "1u8 2i128 3usize 0x1f32 0xffu8"},
      {"1.5 2. 1e10 1E-3 2.5e+7f64 1f32 1_e3", "1.5 2. 1e10 1E-3 2.5e+7f64 1f32 1_e3"},
      {"1..2 1..=2 x.0.1 1.max(2)", "1 .^ . 2 1 .^ .^ = 2 x . 0.1 1 . max (2)"},
      {R"("a" "a\"b" "\u{1F600}" "x"suffix)", R"("a" "a\"b" "\u{1F600}" "x"suffix)"},
      {R"(r"a" r#"a"b"# r##"#"##)", R"(r"a" r#"a"b"# r##"#"##)"},
      {R"(b"a\xff" br"x" br#"y"#)", R"(b"a\xff" br"x" br#"y"#)"},
      {R"(c"abc" cr"x" cr#"y"#)", R"(c"abc" cr"x" cr#"y"#)"},
      {R"('a' '\n' '\'' '"' '\u{E9}' '\u{1F600}')", R"('a' '\n' '\'' '"' '\u{E9}' '\u{1F600}')"},
      {"'\u00e9' b'a' b'\\xff' b'\\''", "'\u00e9' b'a' b'\\xff' b'\\''"},
      {"\"multi\nline\"", "\"multi\nline\""},
      {"\"a\r\nb\"", "\"a\nb\""},  // CR LF is read as LF
      {"\"a\\\n    b\"", "\"a\\\n    b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lex_describe(c.text), c.expected) << c.text;
  }
}

TEST(LexerTest, DocComments) {
  const Case cases[] = {
      {"/// Hello\nfn", R"(# [doc = " Hello"] fn)"},
      {"//! Inner", R"(# ! [doc = " Inner"])"},
      {"/** Block */", R"(# [doc = " Block "])"},
      {"/*! Inner block */", R"(# ! [doc = " Inner block "])"},
      {"///", R"(# [doc = ""])"},
      {"/// crlf\r\nx", R"(# [doc = " crlf"] x)"},
      // The text is escaped as the compiler escapes it.
      {"/// say \"hi\" 'q' \\ #", R"(# [doc = " say \"hi\" \'q\' \\ #"])"},
      {"/** a\n\tb */", R"(# [doc = " a\n\tb "])"},
      {"/// \u00e9 \u0915\u093f e\u0301 \u200b \u00a0 \U0001F600 \u0378 \x01",
       "# [doc = \" \u00e9 \u0915\u093f e\\u{301} \\u{200b} \\u{a0} \U0001F600 \\u{378} \\u{1}\"]"},
      // Not doc comments.
      {"//// four\n/**/ /***/ /*** x */ // plain\n/* a /* nested */ b */ x", "x"},
      {"/** a /* nested */ b */", R"(# [doc = " a /* nested */ b "])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lex_describe(c.text), c.expected) << c.text;
  }
  // The doc text is a valid string literal.
  auto doc = lex("/// \"\\\u0301");
  // Stops the test here on failure, since the next line dereferences the result.
  ASSERT_TRUE(doc.ok());
  // Tree 0 is `#` and tree 1 the bracket group, whose content is `doc`, `=` and the literal, hence
  // index 2. Reading the literal back must give the original quote, backslash and combining
  // accent, which shows that escaping loses nothing.
  EXPECT_EQ(string_literal_value((*doc)[1].stream()[2].text), " \"\\\u0301");
  // The doc punctuation stands alone, as the compiler gives it.
  auto r = lex("//! x");
  ASSERT_TRUE(r.ok());
  // The trees are `#`, `!` and the group. A written `#![no_std]` has a joint `#`, so this spacing
  // is particular to attributes made from doc comments.
  EXPECT_EQ((*r)[0].spacing, Spacing::Alone);
  EXPECT_EQ((*r)[1].spacing, Spacing::Alone);
}

TEST(LexerTest, Errors) {
  const Case cases[] = {
      {"(", "error: unclosed delimiter: `(`"},
      {"a { b ( c }", "error: mismatched closing delimiter: `}`"},
      {"a )", "error: unexpected closing delimiter: `)`"},
      {"\"abc", "error: unterminated double quote string"},
      {"b\"abc", "error: unterminated double quote byte string"},
      {"r#\"abc\"", "error: unterminated raw string"},
      {"rb\"x\"", "error: prefix `rb` is unknown"},
      {"r##x", "error: found invalid character; only `#` is allowed in raw string delimitation"},
      {"'a", "'^ a"},  // a lifetime
      {"'ab'", "error: character literal may only contain one codepoint"},
      {"'", "error: unterminated character literal"},
      {"' x", "error: unterminated character literal"},
      {"'1a", "error: lifetimes cannot start with a number"},
      {"''", "error: invalid character literal"},
      {"'\\q'", "error: invalid character literal: bad escape"},
      {"\"\\q\"", "error: invalid string literal: bad escape"},
      {"\"\\x80\"", "error: invalid string literal: bad escape"},
      {"b\"\u00e9\"", "error: invalid byte string literal"},
      {"c\"a\\0\"", "error: invalid C string literal: bad escape"},
      {"\"a\rb\"", "error: invalid string literal"},
      {"/* open", "error: unterminated block comment"},
      {"/** open /* */", "error: unterminated block doc comment"},
      {"/** a\rb */", "error: bare CR not allowed in doc comment"},
      {"0x", "error: no valid digits found for number"},
      {"0b102", "error: invalid digit for a base 2 literal"},
      {"1e", "error: expected at least one digit in exponent"},
      {"0x1.5", "error: hexadecimal float literal is not supported"},
      {"f\"x\" ", "error: prefix `f` is unknown"},
      {"k#x", "error: prefix `k` is unknown"},
      {"name\"x\"", "error: prefix `name` is unknown"},
      {"word#x", "error: prefix `word` is unknown"},
      {"long'x'", "error: prefix `long` is unknown"},
      {"r#crate", "error: `crate` cannot be a raw identifier"},
      {"r#_", "error: `_` cannot be a raw identifier"},
      {"'r#_", "error: `_` cannot be a raw lifetime"},
      {"'r#self", "error: `self` cannot be a raw lifetime"},
      {"'r#Self 'a", "error: `Self` cannot be a raw lifetime"},
      {"'r#crate", "error: `crate` cannot be a raw lifetime"},
      {"'r#super", "error: `super` cannot be a raw lifetime"},
      {"'r#ab'", "error: character literal may only contain one codepoint"},
      {"a \\ b", "error: unknown start of token: \\"},
      {"\u20ac", "error: unknown start of token: \u20ac"},
      {"a\x01", "error: unknown start of token: \\u{1}"},
      {"a \xff b", "error: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lex_describe(c.text), c.expected) << c.text;
  }
}

// A whole file: a `#!` first line is skipped unless it starts an inner
// attribute, and identifiers come NFC-normalised; `lex` does neither.
TEST(LexerTest, SourceFile) {
  // The look past `#!` for a `[` crosses line ends, so `#!` followed by `[attr]` on the next line
  // is an attribute. When the line is dropped, the rest of the file is still lexed, which is why
  // `[attr]` survives after `#! /// doc`. Normalising touches identifiers, raw ones and lifetimes
  // included, but not string contents, and a doc comment's accent is escaped instead.
  const Case cases[] = {
      {"#!/usr/bin/env run\nfn f() {}", "fn f () {}"},
      {"\xEF\xBB\xBF#!/bin/x [y]\nz", "z"},
      {"#!\nx", "x"},
      {"#!", ""},
      {"#! no newline", ""},
      {"#![no_std]\nx", "#^ ! [no_std] x"},
      {"#! [allow(x)]", "#^ ! [allow (x)]"},
      {"#!\n  [attr]", "#^ ! [attr]"},
      {"#! // plain\n /* block /* nested */ */ [attr]", "#^ ! [attr]"},
      {"#! /// doc\n[attr]\nx", "[attr] x"},  // a doc comment is a token: the line goes
      {"#!/*! inner doc */[attr]\nx", "x"},
      {" #!/bin/x\n", "#^ !^ / bin / x"},  // only at the very start
      {"#!/x\r\ny", "y"},
      {"a\u0301 r#a\u0301 'a\u0301 x\u00e1 \"a\u0301\"",
       "\u00e1 r#\u00e1 '^ \u00e1 x\u00e1 \"a\u0301\""},
      {"/// a\u0301\nfn", "# [doc = \" a\\u{301}\"] fn"},
  };
  for (const auto& c : cases) {
    // Calls lex_file directly because lex_describe goes through lex, which would keep the `#!`
    // line as tokens.
    auto r = lex_file(c.text);
    std::string got = r ? describe(*r) : "error: " + r.errors().front().message;
    EXPECT_EQ(got, c.expected) << c.text;
  }
  // The same kinds of input through plain lex: the `#!` line stays as puncts and the accent stays
  // decomposed.
  EXPECT_EQ(lex_describe("#!/x\ny"), "#^ !^ / x y");
  EXPECT_EQ(lex_describe("a\u0301"), "a\u0301");

  // Lines and columns count the skipped line, offsets the byte-order mark.
  std::vector<SourcePos> pos;
  LexSpans spans;
  spans.positions = &pos;
  auto r = lex_file("\xEF\xBB\xBF#!/usr/bin/env x\n  fn", spans);
  ASSERT_TRUE(r.ok());
  // One entry for `fn`; the skipped line adds no position.
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0].line, 2u);
  EXPECT_EQ(pos[0].column, 3u);
  // 3 bytes of byte-order mark, 16 of the `#!` line, 1 newline and 2 blanks make 22.
  EXPECT_EQ(pos[0].offset, 22u);
}

TEST(LexerTest, PositionsAndIdsFollowPreorder) {
  std::vector<SourcePos> pos;
  LexSpans spans;
  spans.positions = &pos;
  // A start other than 1 keeps ids and indexes apart: tree i has id 10 + i and its position at
  // pos[i].
  spans.first_id = 10;
  auto r = lex("a (b\n  \u00e9c)\r\n'x", spans);
  ASSERT_TRUE(r.ok());
  // Preorder: a, (group), b, éc, ', x.
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ((*r)[0].span, 10u);
  EXPECT_EQ((*r)[0].origin, 10u);
  EXPECT_EQ((*r)[1].span, 11u);
  EXPECT_EQ((*r)[1].stream()[0].span, 12u);
  EXPECT_EQ((*r)[1].stream()[1].span, 13u);
  // The quote and the name of the lifetime are two trees, so they take two ids, 14 and 15. The
  // group's content has used 12 and 13 before them.
  EXPECT_EQ((*r)[2].span, 14u);
  EXPECT_EQ((*r)[3].span, 15u);
  // Six trees, six entries: the closing parenthesis gets none.
  ASSERT_EQ(pos.size(), 6u);
  auto at = [&](int i) {
    return std::to_string(pos[i].line) + ":" + std::to_string(pos[i].column) + "@" +
           std::to_string(pos[i].offset);
  };
  EXPECT_EQ(at(0), "1:1@0");
  EXPECT_EQ(at(1), "1:3@2");
  EXPECT_EQ(at(2), "1:4@3");
  // The column counts characters and the offset bytes: `éc` starts at byte 7, and as `é` takes two
  // bytes, the `)` is at byte 10 and the quote after CR LF at 13.
  EXPECT_EQ(at(3), "2:3@7");
  EXPECT_EQ(at(4), "3:1@13");  // after the CR LF, offsets still count the CR
  EXPECT_EQ(at(5), "3:2@14");
}

TEST(LexerTest, SpanWithoutPositions) {
  LexSpans spans;
  spans.span = 7;
  auto r = lex("a (b) /// d", spans);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)[0].span, 7u);
  // Without a position list there is no id to record, so the origin stays 0.
  EXPECT_EQ((*r)[0].origin, 0u);
  EXPECT_EQ((*r)[1].span, 7u);
  EXPECT_EQ((*r)[1].stream()[0].span, 7u);
  // The literal made from the doc comment: tree 2 is the `#`, tree 3 the brackets. Generated trees
  // carry the given span too.
  EXPECT_EQ((*r)[3].stream()[2].span, 7u);
  auto e = lex("a )", spans);
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.errors().front().start, 7u);
}

TEST(LexerTest, ErrorIdPointsAtTheOffendingToken) {
  std::vector<SourcePos> pos;
  LexSpans spans;
  spans.positions = &pos;
  spans.first_id = 1;
  auto r = lex("a (b\n  \"open", spans);
  ASSERT_FALSE(r.ok());
  SpanId id = r.errors().front().start;
  // Ids start at 1 here, so id - 1 is the index; the check keeps the reads below in bounds. It
  // also needs positions to be filled in although lexing failed, even for the string that never
  // ends.
  ASSERT_LT(id - 1, pos.size());
  EXPECT_EQ(pos[id - 1].line, 2u);
  EXPECT_EQ(pos[id - 1].column, 3u);

  // An unclosed delimiter is reported at its opener.
  r = lex("x\n  { y", spans);
  ASSERT_FALSE(r.ok());
  id = r.errors().front().start;
  // The brace is the second tree, so its id is 2 and its place pos[1]. The first call had 1:3
  // there, so this also needs a reused vector to be written from index 0 again.
  EXPECT_EQ(pos[id - 1].line, 2u);
  EXPECT_EQ(pos[id - 1].column, 3u);
}

TEST(LexerTest, NestingIsBounded) {
  // Exactly the bound is still accepted; the case below goes one level further.
  std::string ok = std::string(kMaxNestingDepth, '(') + std::string(kMaxNestingDepth, ')');
  EXPECT_TRUE(lex(ok).ok());

  std::vector<SourcePos> pos;
  LexSpans spans;
  spans.positions = &pos;
  std::string deep = std::string(kMaxNestingDepth + 1, '[') + std::string(kMaxNestingDepth + 1, ']');
  auto r = lex(deep, spans);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors().front().message, kNestingTooDeep);
  // All openers are on one line, so the n-th stands in column n: the error must point at the first
  // bracket past the bound.
  EXPECT_EQ(pos[r.errors().front().start - 1].column, static_cast<std::uint32_t>(kMaxNestingDepth + 1));

  // A doc comment's brackets count as a level.
  std::string doc = std::string(kMaxNestingDepth, '(') + "/// d\n" + std::string(kMaxNestingDepth, ')');
  // The parentheses alone use up the bound, so the brackets of the generated attribute are one too
  // many. The newline ends the comment; without it the closers would be part of the doc text.
  EXPECT_EQ(lex(doc).errors().front().message, kNestingTooDeep);

  // Far deeper input, unbalanced too: an error, not a crash.
  EXPECT_FALSE(lex(std::string(1000000, '{')).ok());
}

// Kind, text, spacing and nesting of trees, in the same form for a tree
// stream and for a flat lexing.
std::string kinds(const TokenStream& ts) {
  std::string out;
  for (const auto& t : ts) {
    // Indexed by the numeric value of the kind, so the letters must keep the order of the
    // enumerators. Unlike describe, this tells an identifier from a literal.
    const char* k[] = {"G", "I", "P", "L"};
    out += k[static_cast<int>(t.kind)];
    if (t.is_group()) {
      out += std::to_string(static_cast<int>(t.delimiter)) + "(" + kinds(t.stream()) + ")";
    } else {
      // Spacing is read for identifiers and literals as well, so both lexings must leave it unset
      // there in the same way.
      out += ":" + t.text + (t.spacing == Spacing::Joint ? "^" : "");
    }
    out += ' ';
  }
  return out;
}

std::string kinds(const FlatTokens& f, std::size_t b, std::size_t e) {
  std::string out;
  // Renders the half-open range from b to e. There is no step in the loop header because a group
  // is left by jumping to its end: in `a (b) c` the group at 1 has end 3, the recursion covers
  // index 2, and the loop goes on at 3. An end not past the group's own index would never finish.
  for (std::size_t i = b; i < e;) {
    const FlatToken& t = f.tokens[i];
    const char* k[] = {"G", "I", "P", "L"};
    out += k[static_cast<int>(t.kind)];
    if (t.kind == TokenKind::Group) {
      out += std::to_string(static_cast<int>(t.delimiter)) + "(" + kinds(f, i + 1, t.end) + ")";
      i = t.end;
    } else {
      out += ":" + std::string(f.text(t)) + (t.spacing == Spacing::Joint ? "^" : "");
      ++i;
    }
    out += ' ';
  }
  return out;
}

// The flat lexing the token builder uses agrees with `lex`, on plain
// templates and on all that leaves its plain path, errors included.
TEST(LexerTest, FlatAgreesWithTrees) {
  // Holds valid and failing inputs side by side; which kind a row is gets decided by lex, not by
  // the table.
  const std::string cases[] = {
      "impl $C::TryFromVal<$C::Env, $C::Val> for $T { fn f(&'a self) -> [u8; 32] { \"key\" } }",
      "a+=b; x::<T>() .. ..= => -> #[inline] #![no_std] $($x),* $$ @ ~ ? ^ | %",
      "a/b a/ /b x // comment\n y /* block /* nested */ */ z",
      "/// doc\nfn f() {} //! inner\n/** block doc */ x",
      "0 12 0..n 1.5 1e3 0x1F 0b10 7u32 1_000 3usize",
      "'a 'static 'a' '\\n' '1abc b'x' b\"bytes\" r#type r\"raw\" r#\"raw\"# c\"c\"",
      "'r#a: loop { break 'r#a; } 'a#x", "'r#_",
      "\"esc\\n\" \"s\"suffix \"multi\nline\" \"\" \"a\"1",
      "a\r\nb\rc", "\xEF\xBB\xBF" "bom", "é ünicode", "_ __x _1 a1_", "tab\tsep\fform\vv",
      "{ [ ( ) ] }", std::string(70, '(') + std::string(70, ')'), "", "   ",
      "(]", "(", ")", "\"open", "'", "a'", "ab\"x\"", "x#y", "`", "\\",
      std::string(kMaxNestingDepth + 1, '[') + std::string(kMaxNestingDepth + 1, ']'),
  };
  for (const std::string& c : cases) {
    auto tree = lex(c);
    // A fresh target for each input, so no tokens or characters of an earlier case can mix in.
    FlatTokens flat;
    auto err = lex_flat(c, flat);
    if (!tree.ok()) {
      ASSERT_TRUE(err.has_value()) << c;
      // For a failing input the messages alone are compared; what lex_flat had written by then is
      // ignored.
      EXPECT_EQ(err->message, tree.errors().front().message) << c;
      continue;
    }
    // The message is streamed only if the assertion fails, which is when err holds a value.
    ASSERT_FALSE(err.has_value()) << c << ": " << err->message;
    EXPECT_EQ(kinds(flat, 0, flat.tokens.size()), kinds(*tree)) << c;
  }
}

}  // namespace
}  // namespace quorvan::toolkit
