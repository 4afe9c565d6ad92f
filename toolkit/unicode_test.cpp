#include "toolkit/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

TEST(UnicodeTest, Nfc) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc"},
      {"a\u0301", "\u00e1"},
      {"\u00e1", "\u00e1"},
      {"A\u030a", "\u00c5"},
      {"\u212b", "\u00c5"},                 // angstrom sign: a singleton
      {"\u2126", "\u03a9"},                 // ohm sign
      {"q\u0307\u0323", "q\u0323\u0307"},   // reordered, nothing to compose
      {"a\u0323\u0302", "\u1ead"},           // two marks join one after the other
      {"a\u0302\u0323", "\u1ead"},           // in either order
      {"\u1e0b\u0323", "\u1e0d\u0307"},     // composed again around the reordering
      {"a\u0301\u0301", "\u00e1\u0301"},    // the second mark is blocked by the first
      {"\u0301a", "\u0301a"},                // no starter before the mark
      {"\u0958", "\u0915\u093c"},            // excluded from composition
      {"\u0f73", "\u0f71\u0f72"},            // a non-starter decomposition
      {"\u1100\u1161", "\uac00"},            // Hangul L V
      {"\u1100\u1161\u11a8", "\uac01"},     // L V T
      {"\uac00\u11a8", "\uac01"},            // LV T
      {"\uac01", "\uac01"},
      {"\u1100\u0301\u1161", "\u1100\u0301\u1161"},  // a mark between L and V
      {"\u00e9t\u00e9", "\u00e9t\u00e9"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(nfc(in), out) << in;
}

// The conformance data of the Unicode Character Database, when installed:
// NFC(c1) = NFC(c2) = NFC(c3) = c2 and NFC(c4) = NFC(c5) = c4 on every line,
// and every character not listed in its first part is its own NFC.
TEST(UnicodeTest, NfcConformance) {
  std::FILE* f = popen("bzcat /usr/share/unicode/NormalizationTest.txt.bz2 2>/dev/null", "r");
  if (f == nullptr) GTEST_SKIP() << "no bzcat";
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  pclose(f);
  if (text.empty()) GTEST_SKIP() << "no NormalizationTest.txt (package unicode-data)";
  auto field = [](std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i < hex.size();) {
      std::size_t end = hex.find(' ', i);
      if (end == std::string_view::npos) end = hex.size();
      if (end > i) {
        auto c = std::stoul(std::string(hex.substr(i, end - i)), nullptr, 16);
        encode_utf8(static_cast<char32_t>(c), out);
      }
      i = end + 1;
    }
    return out;
  };
  std::vector<bool> listed(0x110000);
  bool part1 = false;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '@') {
      part1 = line.substr(0, 6) == "@Part1";
      continue;
    }
    std::vector<std::string> c;
    for (std::size_t i = 0; c.size() < 5;) {
      std::size_t semi = line.find(';', i);
      c.push_back(field(line.substr(i, semi - i)));
      i = semi + 1;
    }
    if (part1) {
      std::size_t i = 0;
      listed[decode_utf8(c[0], i)] = true;
    }
    ++lines;
    for (int k : {0, 1, 2}) ASSERT_EQ(nfc(c[k]), c[1]) << line;
    for (int k : {3, 4}) ASSERT_EQ(nfc(c[k]), c[3]) << line;
  }
  EXPECT_GT(lines, 10000u);
  for (char32_t ch = 0; ch < 0x110000; ++ch) {
    if (listed[ch] || (ch >= 0xD800 && ch <= 0xDFFF)) continue;
    std::string one;
    encode_utf8(ch, one);
    ASSERT_EQ(nfc(one), one) << std::hex << static_cast<unsigned>(ch);
  }
}

}  // namespace
}  // namespace quorvan::toolkit
