// Spec type definitions: layouts, kind codes, bounds, depth and copies.
#include <gtest/gtest.h>

#include "xdr/spec.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::xdr {
namespace {

using testing::cat;
using testing::hex;
using testing::kDefault;
using testing::sm;
using testing::word;
using testing::xstr;
using D = ScSpecTypeDef;

TEST(ScSpecTypeDef, WorkedLayoutsRoundTrip) {
  struct Case {
    D type;
    ScSpecType kind;
    std::vector<uint8_t> bytes;
  };
  // A kind is one big-endian word, 1000 being 00 00 03 E8, and its payload follows directly; owned
  // pointers leave no trace in the bytes. BytesN takes 0 and 4294967295 alike, so the codec sets
  // no range on n. "Config" has 6 bytes and gets two zero bytes to reach a multiple of 4.
  const Case cases[] = {
      {D::U32{}, ScSpecType::U32, hex("00 00 00 04")},
      {D::Val{}, ScSpecType::Val, hex("00 00 00 00")},
      {D::Address{}, ScSpecType::Address, hex("00 00 00 13")},
      {D::make_option(D::U32{}), ScSpecType::Option, hex("00 00 03 E8, 00 00 00 04")},
      {D::make_result(D::Void{}, D::Error{}), ScSpecType::Result,
       hex("00 00 03 E9, 00 00 00 02, 00 00 00 03")},
      {D::make_vec(D::String{}), ScSpecType::Vec, hex("00 00 03 EA, 00 00 00 10")},
      {D::make_map(D::Symbol{}, D::I128{}), ScSpecType::Map,
       hex("00 00 03 EC, 00 00 00 11, 00 00 00 0B")},
      {D::make_tuple(testing::vm<D, 12>({D::U32{}, D::Bool{}})), ScSpecType::Tuple,
       hex("00 00 03 ED, 00 00 00 02, 00 00 00 04, 00 00 00 01")},
      {D::make_tuple({}), ScSpecType::Tuple, hex("00 00 03 ED, 00 00 00 00")},
      {D::make_bytes_n(32), ScSpecType::BytesN, hex("00 00 03 EE, 00 00 00 20")},
      {D::make_bytes_n(0), ScSpecType::BytesN, hex("00 00 03 EE, 00 00 00 00")},
      {D::make_bytes_n(4294967295u), ScSpecType::BytesN, hex("00 00 03 EE, FF FF FF FF")},
      {D::make_udt(sm<60>("Config")), ScSpecType::Udt,
       hex("00 00 07 D0, 00 00 00 06, 43 6F 6E 66 69 67 00 00")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type.discriminant(), c.kind);
    EXPECT_EQ(to_xdr(c.type, kDefault).value(), c.bytes) << int(c.kind);
    // Starts above the size of these inputs, so the check for 0 also shows that `decode` has set
    // it.
    size_t rest = 99;
    EXPECT_EQ(testing::decode<D>(c.bytes, kDefault, &rest).value(), c.type) << int(c.kind);
    EXPECT_EQ(rest, 0u);
  }
}

TEST(ScSpecType, KindCodes) {
  // The three gaps, neighbours of valid codes and two negatives. The cast keeps the bit pattern,
  // so -1 goes in as FF FF FF FF.
  for (int32_t code : {15, 18, 1003, 1007, 1999, 2001, -1, 20, INT32_MIN}) {
    EXPECT_EQ(testing::decode<ScSpecType>(word(uint32_t(code))).error(), Error(ErrorKind::Invalid))
        << code;
  }
  const int32_t members[] = {0,  1,  2,  3,  4,  5,    6,    7,    8,    9,    10,   11,  12,
                             13, 14, 16, 17, 19, 1000, 1001, 1002, 1004, 1005, 1006, 2000};
  for (int32_t code : members) {
    // Reading the code alone needs no payload, so 1000 and above pass from a single word here.
    EXPECT_EQ(static_cast<int32_t>(testing::decode<ScSpecType>(word(uint32_t(code))).value()),
              code);
    // Every payload-less kind also decodes as a whole type definition.
    if (code < 1000) {
      auto t = testing::decode<D>(word(uint32_t(code)));
      ASSERT_TRUE(t.ok()) << code;
      EXPECT_EQ(static_cast<int32_t>(t->discriminant()), code);
      // `of` and the decoder must map codes to the same alternatives. For a kind with a payload
      // `of` gives `Val`, so codes from 1000 up could not match.
      EXPECT_EQ(D::of(static_cast<ScSpecType>(code)), *t);
    }
  }
}

TEST(ScSpecTypeDef, DecodeFailures) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Empty when the bytes must decode.
    std::optional<Error> error;
  };
  std::vector<uint8_t> twelve = word(12), thirteen = word(13);
  for (int i = 0; i < 12; ++i) twelve = cat({twelve, word(4)});
  for (int i = 0; i < 13; ++i) thirteen = cat({thirteen, word(4)});
  // A count of 13 fails before elements are read: with none present it still gives
  // LengthExceedsMax, not end of input. Names need not be valid UTF-8, as FF C0 80 passes, but
  // padding must be zero, so "ABC" followed by 07 is refused. In the option row the outer kind is
  // good and the gap code 1003 inside it fails the whole definition.
  const Case cases[] = {
      {"tuple of 12", cat({word(1005), twelve}), std::nullopt},
      {"tuple count 13, no elements", cat({word(1005), word(13)}), ErrorKind::LengthExceedsMax},
      {"tuple of 13", cat({word(1005), thirteen}), ErrorKind::LengthExceedsMax},
      {"udt name of 60", cat({word(2000), xstr(std::string(60, 'N'))}), std::nullopt},
      {"udt name of 61", cat({word(2000), xstr(std::string(61, 'N'))}),
       ErrorKind::LengthExceedsMax},
      {"udt name not text", cat({word(2000), hex("00 00 00 03 FF C0 80 00")}), std::nullopt},
      {"udt name padding", cat({word(2000), hex("00 00 00 03 41 42 43 07")}),
       ErrorKind::NonZeroPadding},
      {"inner kind invalid", cat({word(1000), word(1003)}), ErrorKind::Invalid},
      {"result missing error type", cat({word(1001), word(4)}), IoError::unexpected_eof()},
      {"map cut inside the key", cat({word(1004), hex("00 00")}), IoError::unexpected_eof()},
      {"bytes_n cut", word(1006), IoError::unexpected_eof()},
  };
  for (const auto& c : cases) {
    auto r = testing::decode<D>(c.bytes);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(r.ok()) << c.name;
    }
  }
}

TEST(ScSpecTypeDef, DepthCosts) {
  struct Case {
    const char* name;
    D type;
    uint32_t depth;  // the least budget that fits
  };
  // The deepest path counts, not the sum of all parts. A plain kind costs 3 (definition, kind,
  // word) and a udt 4 (definition, record, string, length word). Each option adds 4, so two around
  // a U32 need 4 + 4 + 3 = 11. The result's branches cost 3 and 4, and the larger gives 4 + 4 = 8.
  const Case cases[] = {
      {"plain", D::U32{}, 3},
      {"bytes_n", D::make_bytes_n(1), 3},
      {"udt", D::make_udt(sm<60>("A")), 4},
      {"option of option of u32", D::make_option(D::make_option(D::U32{})), 11},
      {"tuple of u32", D::make_tuple(testing::vm<D, 12>({D::U32{}})), 7},
      {"empty tuple", D::make_tuple({}), 5},  // def, pointer, record, list, count word
      {"result of udt", D::make_result(D::Bool{}, D::make_udt(sm<60>("E"))), 8},
  };
  for (const auto& c : cases) {
    auto bytes = to_xdr(c.type, Limits{c.depth, 1000});
    ASSERT_TRUE(bytes.ok()) << c.name;
    // One level less must fail; with the success above, this proves the figure is the least
    // budget.
    EXPECT_EQ(to_xdr(c.type, Limits{c.depth - 1, 1000}).error(),
              Error(ErrorKind::DepthLimitExceeded))
        << c.name;
    Limited<SliceReader> r(SliceReader(*bytes), Limits{c.depth, 1000});
    EXPECT_EQ(read_xdr<D>(r).value(), c.type) << c.name;
    // Depth is given back on the way out, so the next value read from the same reader starts with
    // the full depth.
    EXPECT_EQ(r.limits.depth, c.depth);
    EXPECT_EQ(testing::decode<D>(*bytes, Limits{c.depth - 1, 1000}).error(),
              Error(ErrorKind::DepthLimitExceeded))
        << c.name;
  }
  // Under 3 a udt fails in its name's length word, after the kind was read.
  size_t rest = 0;
  auto udt = to_xdr(D::make_udt(sm<60>("A")), kDefault).value();
  EXPECT_FALSE(testing::decode<D>(udt, Limits{3, 1000}, &rest).ok());
  // The input has 12 bytes: kind, length and padded name. With 8 left, only the kind was consumed,
  // so the depth check comes before the length word is taken.
  EXPECT_EQ(rest, udt.size() - 4);
}

TEST(ScSpecTypeDef, CopyIsDeep) {
  // Puts a vec and an option under the map's key, so the copy has to follow several levels of
  // owned pointers.
  std::optional<D> source = D::make_map(D::make_vec(D::make_option(D::U32{})),
                                        D::make_udt(sm<60>("Config")));
  // Taken now because `source` is destroyed before the last comparison.
  const auto expected = to_xdr(*source, kDefault).value();
  D copy = *source;
  EXPECT_EQ(copy, *source);
  // Destroys the original tree, so the copy must encode from nodes of its own.
  source.reset();
  EXPECT_EQ(to_xdr(copy, kDefault).value(), expected);
  EXPECT_EQ(expected, cat({word(1004), word(1002), word(1000), word(4), word(2000),
                           xstr("Config")}));
}

}  // namespace
}  // namespace quorvan::xdr
