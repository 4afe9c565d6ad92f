/*
 * Table-driven tests of the Unicode helpers: character properties, full case mapping, UTF-8
 * decoding and encoding, debug escaping and white-space trimming. Each test holds its inputs
 * beside the expected results and compares them in a loop or in single expectations. Nothing is
 * shared between tests, so a new case is one more table row.
 */
#include "toolkit/unicode.hpp"

#include <gtest/gtest.h>

namespace quorvan::toolkit {
namespace {

TEST(UnicodeTest, Properties) {
  struct Case {
    char32_t c;
    bool start, cont, space;
  };
  // The flags vary independently: `_`, `7` and the combining U+0301 may continue an identifier but
  // not start one, while U+200B and the emoji have none of the three properties.
  const Case cases[] = {
      {U'a', true, true, false},     {U'_', false, true, false},   {U'7', false, true, false},
      {U' ', false, false, true},    {U'\t', false, false, true},  {0x85, false, false, true},
      {0xA0, false, false, true},    {0x3000, false, false, true}, {0x2028, false, false, true},
      {0x200B, false, false, false},  // zero width space is no White_Space
      {0xE9, true, true, false},     {0x6F22, true, true, false},  {0x0301, false, true, false},
      {0x00B7, false, true, false},  {0x20AC, false, false, false}, {0x1F600, false, false, false},
      {0x2E2F, false, false, false},  // vertical tilde: ID_Start but not XID_Start
      {0x10FFFF, false, false, false},
  };
  for (const auto& c : cases) {
    // C++20 deletes `operator<<` for `char32_t` on a narrow stream, hence the cast; `std::hex`
    // then prints the failing code point.
    EXPECT_EQ(is_xid_start(c.c), c.start) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_xid_continue(c.c), c.cont) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_white_space(c.c), c.space) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(UnicodeTest, FullCaseMapping) {
  // Output may be longer than input: U+0390 becomes three characters. Both lower-case sigmas,
  // U+03C3 and U+03C2, map to the same U+03A3.
  const std::pair<const char*, const char*> upper[] = {
      {"abc XYZ 123", "ABC XYZ 123"},
      {"stra\u00dfe", "STRASSE"},
      {"\ufb01x", "FIX"},                 // ligature
      {"\u0149", "\u02bcN"},              // ŉ
      {"\u0390", "\u0399\u0308\u0301"},   // three characters
      {"\u00e9t\u00e9 \u03c3\u03c2", "\u00c9T\u00c9 \u03a3\u03a3"},
      {"\u01c6", "\u01c4"},               // dž: upper, not title case
  };
  for (const auto& [in, out] : upper) EXPECT_EQ(to_upper(in), out) << in;
  // A digit is not a cased letter, so the sigma in `1Σ` stays U+03C3. Soft hyphens (U+00AD) are
  // skipped on both sides, so that row still ends in U+03C2.
  const std::pair<const char*, const char*> lower[] = {
      {"ABC xyz", "abc xyz"},
      {"\u0130", "i\u0307"},  // İ
      {"\u00c9T\u00c9", "\u00e9t\u00e9"},
      {"\u1e9e", "\u00df"},
      // Final sigma: a cased letter before, none after (case-ignorables skipped).
      {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},
      {"\u03a3", "\u03c3"},
      {"\u0391\u03a3 \u0391\u03a3", "\u03b1\u03c2 \u03b1\u03c2"},
      {"\u0391\u03a3\u0391", "\u03b1\u03c3\u03b1"},
      {"\u0391.\u03a3", "\u03b1.\u03c2"},
      {"\u0391\u03a3\u0301", "\u03b1\u03c2\u0301"},
      {"\u03a3\u0391", "\u03c3\u03b1"},
      {"1\u03a3", "1\u03c3"},
      {"\u0391\u00ad\u03a3\u00ad", "\u03b1\u00ad\u03c2\u00ad"},
  };
  for (const auto& [in, out] : lower) EXPECT_EQ(to_lower(in), out) << in;
}

TEST(UnicodeTest, Utf8) {
  const std::pair<std::string, std::u32string> cases[] = {
      {"a\u00e9\u20ac\U0001F600", U"a\u00e9\u20ac\U0001F600"},
      {"\xff" "a", U"\uFFFDa"},
      {"\xc3", U"\uFFFD"},                   // truncated
      {"\xe2\x82" "a", U"\uFFFD\uFFFDa"},    // one U+FFFD per bad byte
      {"\xc0\xaf", U"\uFFFD\uFFFD"},         // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& [bytes, chars] : cases) {
    std::u32string got;
    // The loop has no increment of its own: `decode_utf8` moves `i`, and has to move it even on a
    // bad byte or the loop would not end.
    for (std::size_t i = 0; i < bytes.size();) got += decode_utf8(bytes, i);
    EXPECT_EQ(got, chars);
  }
  std::string out;
  // `encode_utf8` appends, so one string collects the encodings of one to four bytes.
  for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}) encode_utf8(c, out);
  EXPECT_EQ(out, "a\u00e9\u20ac\U0001F600");
}

TEST(UnicodeTest, EscapeDebug) {
  // The explicit length 10 keeps the embedded NUL, where a plain literal would end the string.
  EXPECT_EQ(escape_debug(std::string("a\"b'c\\\0\t\r\n", 10), true), R"(a\"b\'c\\\0\t\r\n)");
  EXPECT_EQ(escape_debug("'", false), "'");
  // Printable characters stay; grapheme extenders, format and separator
  // characters, private use and unassigned ones are escaped.
  EXPECT_EQ(escape_debug("\u00e9\u0915\u093f\U0001F600 ", false), "\u00e9\u0915\u093f\U0001F600 ");
  EXPECT_EQ(escape_debug("e\u0301\u200b\u00a0\u2028\ue000\u0378\x7f\u0085", false),
            R"(e\u{301}\u{200b}\u{a0}\u{2028}\u{e000}\u{378}\u{7f}\u{85})");
}

TEST(UnicodeTest, Trim) {
  // U+200B is not White_Space and therefore survives at both ends.
  const std::pair<const char*, const char*> cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\u3000\u00a0x\u2029\u0085", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},
      {"   ", ""},
      {"", ""},
      {"\u00e9", "\u00e9"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << in;
}

}  // namespace
}  // namespace quorvan::toolkit
