// Bounded strings and lists: conversions, encoding, the decoder's check
// order, and the text conversions.
#include "xdr/bounded.hpp"

#include <gtest/gtest.h>

#include "xdr/spec.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::xdr {
namespace {

using testing::cat;
using testing::hex;
using testing::kDefault;
using testing::word;
using TypeDefs12 = VecM<ScSpecTypeDef, 12>;

// The bound is inclusive: 30 bytes fit a bound of 30, while 31 fail with LengthExceedsMax. The
// 60-byte text below has only 30 characters and is still refused at 30.
TEST(StringM, BoundCountsBytes) {
  EXPECT_TRUE(StringM<30>::try_from(std::string(30, 'a')).ok());
  EXPECT_EQ(StringM<30>::try_from(std::string(31, 'a')).error(), Error(ErrorKind::LengthExceedsMax));
  std::string two_byte;
  for (int i = 0; i < 30; ++i) two_byte += "\xC3\xA9";  // 30 characters, 60 bytes
  EXPECT_TRUE(StringM<60>::try_from(std::string_view(two_byte)).ok());
  EXPECT_FALSE(StringM<30>::try_from(std::string_view(two_byte)).ok());
  // Owned sources: text and byte vector.
  EXPECT_EQ(StringM<1024>::try_from(std::vector<uint8_t>(1024, 'd'))->size(), 1024u);
  EXPECT_FALSE(StringM<1024>::try_from(std::vector<uint8_t>(1025, 'd')).ok());
  EXPECT_EQ(StringM<UINT32_MAX>::try_from(std::string(5000, 'k'))->size(), 5000u);
  EXPECT_EQ(StringM<80>::try_from("lib")->as_ref(), "lib");
}

TEST(StringM, EmptyForEveryBound) {
  // An empty text is its length word alone, because pad_len(0) is (4 - 0) % 4 = 0.
  EXPECT_EQ(to_xdr(StringM<30>::try_from("").value(), kDefault).value(), hex("00 00 00 00"));
  EXPECT_EQ(to_xdr(StringM<1024>{}, kDefault).value(), hex("00 00 00 00"));
  EXPECT_EQ(to_xdr(StringM<UINT32_MAX>{}, kDefault).value(), hex("00 00 00 00"));
}

TEST(StringM, EncodingPadsToWords) {
  // The four lengths exercise the padding formula (4 - len % 4) % 4: 3 gives 1, 4 gives 0, 5 gives
  // 3 and 1 gives 3. Without the outer modulo, length 4 would get four needless zero bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "00 00 00 03 61 62 63 00"},
      {"abcd", "00 00 00 04 61 62 63 64"},
      {"abcde", "00 00 00 05 61 62 63 64 65 00 00 00"},
      {"a", "00 00 00 01 61 00 00 00"},
  };
  for (const auto& [text, bytes] : cases) {
    auto s = testing::sm<60>(text);
    EXPECT_EQ(to_xdr(s, kDefault).value(), hex(bytes)) << text;
    EXPECT_EQ(testing::decode<StringM<60>>(hex(bytes)).value(), s) << text;
  }
}

TEST(StringM, EncodingChargesLengthWordBodyAndPadding) {
  auto s = testing::sm<60>("abc");  // 4 + 3 + 1 bytes
  {
    // Depth 10 is ample, so only len can fail. The length word leaves 3 of 7, enough for the body
    // but not for the padding as well. No body byte may appear in the output, so both must be
    // charged before the body is written.
    Limited<VecWriter> w(VecWriter{}, Limits{10, 7});
    EXPECT_EQ(write_xdr(s, w).error(), Error(ErrorKind::LengthLimitExceeded));
    EXPECT_EQ(std::vector<uint8_t>(w.inner.bytes().begin(), w.inner.bytes().end()),
              hex("00 00 00 03"));  // failed after the length word
  }
  Limited<VecWriter> w(VecWriter{}, Limits{10, 8});
  EXPECT_TRUE(write_xdr(s, w).ok());
  EXPECT_EQ(w.limits.len, 0u);
}

TEST(StringM, DecodeChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Limits limits;
    std::optional<Error> error;
    size_t rest;  // bytes left unread
  };
  // The order pinned here is bound, budget, body, padding. The word 1F announces 31 bytes and
  // supplies none, yet the bound error must win over the end of input. With len 6 the length word
  // leaves 2, less than the 4 needed for body and padding, so the 4 bytes after it stay unread. A
  // length of 4 needs no padding, so what follows its body is left for the next value.
  const Case cases[] = {
      {"bound before the missing body", hex("00 00 00 1F"), kDefault, ErrorKind::LengthExceedsMax,
       0},
      {"bound is 30", cat({word(30), std::vector<uint8_t>(30, 'n'), hex("00 00")}), kDefault,
       std::nullopt, 0},
      {"one over the bound", cat({word(31), std::vector<uint8_t>(32, 'n')}), kDefault,
       ErrorKind::LengthExceedsMax, 32},
      {"budget before the body", hex("00 00 00 03 61 62 63 00"), Limits{10, 6},
       ErrorKind::LengthLimitExceeded, 4},
      {"non-zero padding", hex("00 00 00 03 61 62 63 01"), kDefault, ErrorKind::NonZeroPadding,
       0},
      {"non-zero last padding byte", hex("00 00 00 05 61 62 63 64 65 00 00 80"), kDefault,
       ErrorKind::NonZeroPadding, 0},
      {"padding missing", hex("00 00 00 03 61 62 63"), kDefault, IoError::unexpected_eof(), 0},
      {"body cut short", hex("00 00 00 03 61"), kDefault, IoError::unexpected_eof(), 0},
      {"length word cut short", hex("00 00 00"), kDefault, IoError::unexpected_eof(), 0},
      {"length 4 reads no padding", hex("00 00 00 04 61 62 63 64 01 02 03 04"), kDefault,
       std::nullopt, 4},
      {"non-text bytes", hex("00 00 00 02 FF FE 00 00"), kDefault, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // No row expects 99, so a decode that never stores the unread count fails the comparison.
    size_t rest = 99;
    auto r = testing::decode<StringM<30>>(c.bytes, c.limits, &rest);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(r.ok()) << c.name;
    }
    EXPECT_EQ(rest, c.rest) << c.name;
  }
}

TEST(StringM, DecodeBudgetExactlyAndDepth) {
  auto bytes = hex("00 00 00 03 61 62 63 00");
  Limited<SliceReader> r(SliceReader(bytes), Limits{2, 8});
  EXPECT_EQ(read_xdr<StringM<30>>(r).value().as_ref(), "abc");
  // Levels come back when a value is done, bytes do not: depth is 2 again while len went from 8 to
  // 0.
  EXPECT_EQ(r.limits, (Limits{2, 0}));
  // A string occupies two levels: its own and its length word's.
  EXPECT_EQ(testing::decode<StringM<30>>(bytes, Limits{1, 8}).error(),
            Error(ErrorKind::DepthLimitExceeded));
  // Encoding nests the same way: the string takes the only level and its length word then finds
  // depth 0.
  EXPECT_EQ(to_xdr(testing::sm<30>("abc"), Limits{1, 8}).error(),
            Error(ErrorKind::DepthLimitExceeded));
}

TEST(StringM, StrictText) {
  struct Case {
    const char* bytes;
    std::optional<Utf8Error> error;
  };
  // An error holds the length of the valid prefix and that of the bad sequence. In "61 E2 82" the
  // prefix is 1 and the input ends before the sequence's third byte, so there is no length. In "E2
  // 82 41" the byte 41 cannot continue the two before it, so the length is 2.
  const Case cases[] = {
      {"FF", Utf8Error{0, 1}},
      {"61 FF 62", Utf8Error{1, 1}},
      {"61 E2 82", Utf8Error{1, std::nullopt}},
      {"E2 82 41", Utf8Error{0, 2}},
      {"ED A0 80", Utf8Error{0, 1}},  // surrogate
      {"C0 80", Utf8Error{0, 1}},     // overlong
      {"E0 80 80", Utf8Error{0, 1}},  // overlong
      {"F4 90 80 80", Utf8Error{0, 1}},
      {"F0 9F 98", Utf8Error{0, std::nullopt}},
      {"F0 9F 41 41", Utf8Error{0, 2}},
      {"F0 9F 98 41", Utf8Error{0, 3}},
      {"F0 9F 98 80 61", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The conversion checks only the length, so ill-formed bytes are accepted here and the text
    // check waits for to_utf8_string.
    auto s = StringM<60>::try_from(std::span<const uint8_t>(hex(c.bytes))).value();
    auto t = s.to_utf8_string();
    if (c.error) {
      ASSERT_FALSE(t.ok()) << c.bytes;
      EXPECT_EQ(t.error(), Error(*c.error)) << c.bytes;
    } else {
      ASSERT_TRUE(t.ok()) << c.bytes;
      EXPECT_EQ(*t, s.as_ref());
    }
  }
}

TEST(StringM, LossyTextReplacesEachMaximalSubpart) {
  const std::pair<const char*, const char*> cases[] = {
      {"FF", "\uFFFD"},
      {"61 FF 62", "a\uFFFDb"},
      {"61 E2 82", "a\uFFFD"},
      {"E2 82 41", "\uFFFDA"},
      {"ED A0 80", "\uFFFD\uFFFD\uFFFD"},
      {"C0 80", "\uFFFD\uFFFD"},
      {"F4 90 80 80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"F0 9F 98", "\uFFFD"},
      {"F0 9F 41 41", "\uFFFDAA"},
      {"F0 9F 98 80 FF", "\xF0\x9F\x98\x80\uFFFD"},
      {"80 80", "\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, text] : cases) {
    auto s = StringM<80>::try_from(std::span<const uint8_t>(hex(bytes))).value();
    EXPECT_EQ(s.to_utf8_string_lossy(), text) << bytes;
  }
}

TEST(VecM, ConversionBoundAndAccessors) {
  std::vector<ScSpecTypeDef> twelve(12, ScSpecTypeDef::U32{});
  auto full = VecM<ScSpecTypeDef, 12>::try_from(std::move(twelve));
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->size(), 12u);
  EXPECT_EQ(full->max_len(), 12u);
  EXPECT_EQ(TypeDefs12{}.max_len(), 12u);
  std::vector<ScSpecTypeDef> thirteen(13, ScSpecTypeDef::U32{});
  // The extra parentheses keep the comma in the template argument list from splitting the macro's
  // arguments.
  EXPECT_EQ((VecM<ScSpecTypeDef, 12>::try_from(std::move(thirteen)).error()),
            Error(ErrorKind::LengthExceedsMax));
}

TEST(VecM, ToOptionCopiesTheElement) {
  const VecM<ScSpecTypeDef, 1> empty;
  EXPECT_FALSE(empty.to_option().has_value());
  std::optional<ScSpecTypeDef> copy;
  {
    // The list is gone at the closing brace, and the encoding below walks the whole nested copy,
    // so the copy must not share storage with the list's element.
    auto one = testing::vm<ScSpecTypeDef, 1>(
        {ScSpecTypeDef::make_option(ScSpecTypeDef::make_udt(testing::sm<60>("Config")))});
    copy = one.to_option();
  }
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(to_xdr(*copy, kDefault).value(),
            cat({word(1000), word(2000), testing::xstr("Config")}));
}

TEST(VecM, Encoding) {
  auto v = testing::vm<ScSpecTypeDef, 12>({ScSpecTypeDef::U32{}, ScSpecTypeDef::Bool{}});
  EXPECT_EQ(to_xdr(v, kDefault).value(), hex("00 00 00 02 00 00 00 04 00 00 00 01"));
  EXPECT_EQ(to_xdr(VecM<ScSpecTypeDef, 12>{}, kDefault).value(), hex("00 00 00 00"));
}

TEST(VecM, Decode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::optional<Error> error;
    size_t size;
  };
  // The word 13 has no elements behind it, so reporting the bound shows that the count is checked
  // first. In the row with 4, 1 and 15 two elements decode, but the bad third one fails the whole
  // list.
  const Case cases[] = {
      {"count over the bound before any element", word(13), ErrorKind::LengthExceedsMax, 0},
      {"count 0", word(0), std::nullopt, 0},
      {"twelve elements", cat({word(12), hex("00 00 00 04 00 00 00 04 00 00 00 04 00 00 00 04"),
                               hex("00 00 00 04 00 00 00 04 00 00 00 04 00 00 00 04"),
                               hex("00 00 00 04 00 00 00 04 00 00 00 04 00 00 00 04")}),
       std::nullopt, 12},
      {"third element invalid", cat({word(3), word(4), word(1), word(15)}), ErrorKind::Invalid, 0},
      {"elements missing", cat({word(2), word(4)}), IoError::unexpected_eof(), 0},
  };
  for (const auto& c : cases) {
    auto r = testing::decode<TypeDefs12>(c.bytes);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(r.ok()) << c.name;
      EXPECT_EQ(r->size(), c.size) << c.name;
    }
  }
}

TEST(VecM, ElementsSitOneLevelBelowTheList) {
  // List (1), its elements (2) and their kind (3) and its integer (4).
  auto bytes = hex("00 00 00 01 00 00 00 04");
  // The 8 bytes are well within len 100, so only depth can fail: list, element and kind use up the
  // 3 levels and the integer finds none.
  EXPECT_EQ(testing::decode<TypeDefs12>(bytes, Limits{3, 100}).error(),
            Error(ErrorKind::DepthLimitExceeded));
  EXPECT_TRUE(testing::decode<TypeDefs12>(bytes, Limits{4, 100}).ok());
  // An empty list needs only its own level and its count word's.
  EXPECT_TRUE(testing::decode<TypeDefs12>(word(0), Limits{2, 100}).ok());
}

}  // namespace
}  // namespace quorvan::xdr
