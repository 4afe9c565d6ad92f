/*
 * Checks the literal readers and writers against tables of source texts and expected results. The
 * decoding tests pair each text with its value, or with nullopt where the reader must refuse it.
 * The quoting tests feed the written text back through the matching reader, so they depend on both
 * directions agreeing. The last tests work on token trees instead of bare text. Failure messages
 * print the text concerned, which identifies the table row.
 */
#include "toolkit/literal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvan::toolkit {
namespace {

using namespace std::string_literals;

// One row for a reader test; nullopt in `value` means the text must be rejected. Expected values
// with an embedded NUL need the `s` suffix, because building a std::string from a plain character
// pointer stops at the first NUL.
struct ValueCase {
  std::string text;
  std::optional<std::string> value;
};

TEST(LiteralTest, StringValueDecodesEveryEscape) {
  // Most texts are C++ raw strings, so their backslashes reach the decoder untouched. The rows
  // with real newlines, carriage returns or non-ASCII characters use ordinary strings.
  const ValueCase cases[] = {
      {R"("")", ""},
      {R"("abc")", "abc"},
      {R"("a\nb\rc\td")", "a\nb\rc\td"},
      {R"("\\ \' \"")", "\\ ' \""},
      {R"("\0x")", "\0x"s},
      {R"("\x41\x7F\x00")", "A\x7F\0"s},
      {R"("\u{41}\u{e9}\u{20AC}\u{1F600}")", "A\u00e9\u20ac\U0001F600"},
      {R"("\u{1_F_6_0_0}")", "\U0001F600"},
      {R"("\u{00_0041}")", "A"},
      {"\"a\\\n   \t\n  b\"", "ab"},
      {"\"a\\\r\n  b\"", std::nullopt},  // lone CR after the backslash is no continuation
      {"\"\u00e9t\u00e9\"", "\u00e9t\u00e9"},
      {"\"line\nbreak\"", "line\nbreak"},
      {R"(r"a\nb")", R"(a\nb)"},
      {R"(r#"say "hi""#)", R"(say "hi")"},
      {R"(r##"a"#b"##)", R"(a"#b)"},
      {R"(r"")", ""},
  };
  for (const auto& c : cases) {
    // Comparing an optional with an optional covers both outcomes: rows with nullopt pass only if
    // the text is refused.
    EXPECT_EQ(string_literal_value(c.text), c.value) << c.text;
  }
}

TEST(LiteralTest, StringValueRejectsBadEscapesAndNonStrings) {
  // The rows fall into groups: bad escapes, missing or misplaced closers, forbidden raw bytes,
  // then well-formed literals of other kinds and texts that are no literal at all.
  const char* cases[] = {
      R"("\x80")",        // above 0x7F in a string
      R"("\x4")",         // one hex digit
      R"("\xZZ")",        //
      R"("\q")",          // unknown escape
      R"("\u{}")",        // empty
      R"("\u{_41}")",     // leading underscore
      R"("\u{1234567}")", // seven digits
      R"("\u{110000}")",  // past the last scalar
      R"("\u{D800}")",    // surrogate
      R"("\u41")",        // no braces
      R"("\u{41")",       // unclosed
      R"("abc)",          // unterminated
      R"("a\")",          // escaped closer: unterminated
      R"("abc"suffix)",   // suffix
      R"("a"_x)",         //
      R"(r#"abc"#x)",     //
      R"(r#"abc")",       // raw, closer lacks the hash
      R"(r#"a"#"#)",      // two literals' worth
      "\"a\rb\"",         // lone CR
      "\"\xff\"",         // not UTF-8
      R"(b"abc")",
      R"(br"abc")",
      R"(c"abc")",
      R"(cr"abc")",
      R"('a')",
      R"(b'a')",
      "42",
      "1.5",
      "",
      "abc",
  };
  for (const char* c : cases) {
    EXPECT_EQ(string_literal_value(c), std::nullopt) << c;
  }
}

TEST(LiteralTest, ByteStringValue) {
  // The `\xff` and `\x80` row shows that escapes may produce any byte, while the rows with a raw
  // U+00E9 show that the source itself must be ASCII.
  const ValueCase cases[] = {
      {R"(b"abc")", "abc"},
      {R"(b"\x00\xff\x80")", "\0\xff\x80"s},
      {R"(b"\n\t\\\"")", "\n\t\\\""},
      {"b\"a\\\n  b\"", "ab"},
      {R"(br"\x00")", R"(\x00)"},
      {R"(br#"a"b"#)", R"(a"b)"},
      {R"(b"\u{41}")", std::nullopt},      // no unicode escapes in bytes
      {"b\"\u00e9\"", std::nullopt},       // bytes are ASCII
      {"br\"\u00e9\"", std::nullopt},      //
      {R"(b"abc"x)", std::nullopt},        // suffix
      {R"("abc")", std::nullopt},          // plain string
      {R"(b'a')", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byte_string_literal_value(c.text), c.value) << c.text;
  }
}

TEST(LiteralTest, LiteralKind) {
  // Suffixed texts keep their kind here, although the value readers refuse a suffix on strings.
  // The number rows cover the close calls: `0x1f32` is Int because f, 3 and 2 are hex digits,
  // `1f32` is Float by its suffix, and `1eq` is Int because no digit follows the `e`.
  const std::pair<const char*, LiteralKind> cases[] = {
      {R"("a")", LiteralKind::Str},        {R"("a"suf)", LiteralKind::Str},
      {R"(r"a")", LiteralKind::RawStr},    {R"(r#"a"#)", LiteralKind::RawStr},
      {R"(b"a")", LiteralKind::ByteStr},   {R"(br"a")", LiteralKind::RawByteStr},
      {R"(br#"a"#)", LiteralKind::RawByteStr}, {R"(c"a")", LiteralKind::CStr},
      {R"(cr"a")", LiteralKind::CStr},     {"'a'", LiteralKind::Char},
      {"b'a'", LiteralKind::Byte},         {"0", LiteralKind::Int},
      {"1_000u64", LiteralKind::Int},      {"0x1f32", LiteralKind::Int},
      {"0b1010", LiteralKind::Int},        {"0o17i8", LiteralKind::Int},
      {"1e10", LiteralKind::Float},        {"1E-3", LiteralKind::Float},
      {"2.5", LiteralKind::Float},         {"2.", LiteralKind::Float},
      {"1f32", LiteralKind::Float},        {"7f64", LiteralKind::Float},
      {"1_e3", LiteralKind::Float},        {"1eq", LiteralKind::Int},
      {"", LiteralKind::Other},            {"true", LiteralKind::Other},
      {"r", LiteralKind::Other},           {"b", LiteralKind::Other},
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(literal_kind(text), kind) << text;
  }
}

TEST(LiteralTest, QuoteStringRoundTrips) {
  // The last value is a backslash followed by `u{41}`. Its backslash must be doubled, or reading
  // it back would give `A`.
  const std::string values[] = {
      "",
      "plain",
      "quote \" and backslash \\",
      "ctl \n\r\t\0 \x01\x1b\x7f"s,
      "\u00e9\u20ac\U0001F600",
      "'single'",
      "\\u{41}",
  };
  for (const auto& v : values) {
    std::string q = quote_string(v);
    // An optional equals a plain string only when it holds one, so a quoted text that fails to
    // decode also fails here.
    EXPECT_EQ(string_literal_value(q), v) << q;
  }
  // The round trip alone would accept any valid spelling; these lines pin the exact one, including
  // the single hex digit for 0x01 and U+00E9 left unescaped.
  EXPECT_EQ(quote_string("a\"b\n"), R"("a\"b\n")");
  EXPECT_EQ(quote_string("\x01"), R"("\u{1}")");
  EXPECT_EQ(quote_string("\u00e9"), "\"\u00e9\"");
}

TEST(LiteralTest, QuoteStringReplacesInvalidUtf8) {
  // The literal is split because a C++ hex escape takes every hex digit that follows, and `b` is
  // one.
  std::string q = quote_string("a\xff" "b");
  // The stray byte is replaced, not preserved, so this input does not round-trip.
  EXPECT_EQ(string_literal_value(q), "a\uFFFDb");
}

TEST(LiteralTest, QuoteByteStringRoundTrips) {
  // Holds every byte value once, so each branch of quote_byte_string is used and its output must
  // decode to all 256 bytes.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(byte_string_literal_value(quote_byte_string(all)), all);
  // The newline comes out as `\x0a`, not `\n`; only the quote and the backslash get a short
  // escape.
  EXPECT_EQ(quote_byte_string("a\"\\\n\xff"), R"(b"a\"\\\x0a\xff")");
}

TEST(LiteralTest, IsStringLiteral) {
  EXPECT_TRUE(is_string_literal(make_str_literal("x")));
  EXPECT_TRUE(is_string_literal(make_verbatim_literal(R"(r#"x"#)")));
  // literal_kind calls this Str, but the suffix after the closing quote makes decoding fail.
  EXPECT_FALSE(is_string_literal(make_verbatim_literal(R"("x"u8)")));
  EXPECT_FALSE(is_string_literal(make_byte_str_literal("x")));
  EXPECT_FALSE(is_string_literal(make_unsuffixed_int(5)));
  EXPECT_FALSE(is_string_literal(make_ident("x")));
}

TEST(LiteralTest, IntLiteralU32) {
  struct Case {
    std::string text;
    // False when the result must be nullopt. True with an empty `value` means the text is an
    // integer literal that cannot be read as 32 bits, and `error` says why.
    bool is_int;
    std::optional<std::uint32_t> value;
    std::string error;
  };
  // 4294967295 is the largest value that fits; 4294967296 and `0x1_0000_0000` are both one more.
  // In `0x_u8` the underscore is skipped and `u` ends the digits before there are any.
  const Case cases[] = {
      {"0", true, 0u, ""},
      {"4294967295", true, 4294967295u, ""},
      {"0x10", true, 16u, ""},
      {"0xFf_u32", true, 255u, ""},
      {"0o17", true, 15u, ""},
      {"0b101", true, 5u, ""},
      {"1_000", true, 1000u, ""},
      {"7u8", true, 7u, ""},
      {"7i64", true, 7u, ""},
      {"4294967296", true, std::nullopt, "number too large to fit in target type"},
      {"0x1_0000_0000", true, std::nullopt, "number too large to fit in target type"},
      {"0x_u8", true, std::nullopt, "cannot parse integer from empty string"},
      {"0b12", false, std::nullopt, ""},
      {"1f32", false, std::nullopt, ""},
      {"1.5", false, std::nullopt, ""},
      {"'a'", false, std::nullopt, ""},
      {"\"7\"", false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    auto v = int_literal_u32(c.text);
    // ASSERT, not EXPECT: the lines below dereference `v`, so a mismatch has to end the test.
    ASSERT_EQ(v.has_value(), c.is_int) << c.text;
    if (!v) continue;
    EXPECT_EQ(v->value, c.value) << c.text;
    EXPECT_EQ(v->error, c.error) << c.text;
  }
}

TEST(LiteralTest, LoneLiteralLooksThroughInvisibleGroups) {
  TokenTree lit = make_verbatim_literal("7");
  // Compares addresses: an unwrapped literal is returned as itself.
  EXPECT_EQ(lone_literal(lit), &lit);
  TokenTree wrapped = make_group(Delimiter::None, {make_group(Delimiter::None, {lit})});
  ASSERT_NE(lone_literal(wrapped), nullptr);
  EXPECT_EQ(lone_literal(wrapped)->text, "7");
  // The group holds two trees, the minus sign and the 7, so a negative number is no lone literal.
  EXPECT_EQ(lone_literal(make_group(Delimiter::None, {make_punct('-'), lit})), nullptr);
  // Only groups without a visible delimiter are looked through; parentheses stop the search even
  // around a single literal.
  EXPECT_EQ(lone_literal(make_group(Delimiter::Parenthesis, {lit})), nullptr);
  EXPECT_EQ(lone_literal(make_ident("x")), nullptr);
}

}  // namespace
}  // namespace quorvan::toolkit
