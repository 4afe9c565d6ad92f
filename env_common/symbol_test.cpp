/*
 * Pins down the packed values, the character codes and the error reports of small symbols. Two
 * tests run tables of texts through the Symbol functions, while the middle one tries every byte
 * value on encode_byte directly. The expected numbers are written out rather than computed by the
 * code under test, so a change to the packing or the codes shows up here.
 */
#include "env_common/symbol.hpp"

#include <gtest/gtest.h>

namespace quorvan::env_common {
namespace {

using Kind = SymbolError::Kind;

TEST(SymbolSmall, EncodesValidTexts) {
  struct Case {
    std::string_view text;
    std::uint64_t value;
  };
  // `_` has code 1, so its value is 1 * 256 + 14 = 270; the empty text leaves just the tag, 14.
  const Case cases[] = {
      {"", 14},
      {"_", 270},
      {"abc", 0x269E80E},
      {"0", (2u << 8) | 14},
      {"Z", (37u << 8) | 14},
      // Nine characters of code 63: bits 8 to 61 all set.
      {"zzzzzzzzz", (((std::uint64_t(1) << 54) - 1) << 8) | 14},
  };
  for (const auto& c : cases) {
    auto r = Symbol::try_from_small_str(c.text);
    ASSERT_TRUE(std::holds_alternative<Symbol>(r)) << c.text;
    EXPECT_EQ(std::get<Symbol>(r).small.value, c.value) << c.text;
  }
  // Nine characters is still within the limit; the error table below starts at ten.
  EXPECT_TRUE(std::holds_alternative<Symbol>(Symbol::try_from_small_str("abcdefghi")));
}

TEST(SymbolSmall, EveryByteHasAtMostOneCode) {
  int valid = 0;
  std::uint8_t seen[64] = {};
  for (int b = 0; b < 256; ++b) {
    auto r = SymbolSmall::encode_byte(static_cast<std::uint8_t>(b));
    if (auto* code = std::get_if<std::uint8_t>(&r)) {
      // These two must be ASSERTs: they leave the test before a code outside 1 to 63 is used as an
      // index into `seen`.
      ASSERT_GE(*code, 1);
      ASSERT_LE(*code, 63);
      // The increment yields the old count, which is 0 the first time a code turns up.
      EXPECT_EQ(seen[*code]++, 0) << "code " << int(*code) << " given twice";
      ++valid;
    } else {
      EXPECT_EQ(std::get<SymbolError>(r), (SymbolError{Kind::SymbolBadChar, 0, std::uint8_t(b)}));
    }
  }
  // 1 underscore, 10 digits and 52 letters make 63. With no code given twice and all within 1 to
  // 63, every code in that range is in use.
  EXPECT_EQ(valid, 63);
}

TEST(SymbolSmall, ReportsTheReasonAndItsText) {
  struct Case {
    std::string_view text;
    SymbolError error;
    std::string_view message;
  };
  // The text ending in NUL needs its explicit length of 2, because a view made from the bare
  // literal would stop before the NUL. Bytes are reported unsigned: 0xC3 appears as 195.
  const Case cases[] = {
      {"abcdefghij", {Kind::SymbolTooLong, 10, 0}, "symbol too long: length 10, max 9"},
      // Length wins over bad characters.
      {"a-b-c-d-e-f", {Kind::SymbolTooLong, 11, 0}, "symbol too long: length 11, max 9"},
      // Five two-byte letters are ten bytes.
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", {Kind::SymbolTooLong, 10, 0},
       "symbol too long: length 10, max 9"},
      {"a-b", {Kind::SymbolBadChar, 0, 45},
       "symbol bad char: encountered 45, supported range [a-zA-Z0-9_]"},
      {"a b", {Kind::SymbolBadChar, 0, 32},
       "symbol bad char: encountered 32, supported range [a-zA-Z0-9_]"},
      {"h\xc3\xa9llo", {Kind::SymbolBadChar, 0, 195},
       "symbol bad char: encountered 195, supported range [a-zA-Z0-9_]"},
      // Only the first bad byte counts.
      {"a.b-", {Kind::SymbolBadChar, 0, '.'},
       "symbol bad char: encountered 46, supported range [a-zA-Z0-9_]"},
      {std::string_view("a\0", 2), {Kind::SymbolBadChar, 0, 0},
       "symbol bad char: encountered 0, supported range [a-zA-Z0-9_]"},
  };
  for (const auto& c : cases) {
    auto r = Symbol::try_from_small_bytes(c.text);
    // Stops here if a text is accepted, as std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<SymbolError>(r)) << c.message;
    EXPECT_EQ(std::get<SymbolError>(r), c.error) << c.message;
    EXPECT_EQ(to_string(std::get<SymbolError>(r)), c.message);
  }
  // Packing a text reports only the other two kinds, so this error is built by hand.
  EXPECT_EQ(to_string(SymbolError{Kind::MalformedSmallSymbol, 0, 0}), "malformed small symbol");
}

}  // namespace
}  // namespace quorvan::env_common
