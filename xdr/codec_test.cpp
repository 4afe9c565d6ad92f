// The budget, the integer codecs, to_xdr, the stream iterator and the error
// texts.
#include "xdr/codec.hpp"

#include <gtest/gtest.h>

#include "xdr/xdr_testing.hpp"

namespace quorvan::xdr {
namespace {

using testing::cat;
using testing::hex;
using testing::kDefault;
using testing::word;

// Runs small values through the codecs in memory and compares the bytes, the error and the budget
// that is left. A `Limited` stream carries two counters: depth is lent for the length of an
// operation and then given back, while length is spent for good. The iterator cases pull values
// from one stream until it reports a clean end, and check that the iterator charges a budget of
// its own and leaves the caller's alone.
TEST(Limited, ConsumeLenExactlyAndOneOver) {
  Limited<VecWriter> w(VecWriter{}, Limits{0, 10});
  // A refused charge must take nothing: had the failed 11 drawn the budget down, the exact charge
  // of 10 below could not succeed.
  EXPECT_EQ(w.consume_len(11).error(), Error(ErrorKind::LengthLimitExceeded));
  EXPECT_EQ(w.limits.len, 10u);
  EXPECT_TRUE(w.consume_len(10).ok());
  EXPECT_EQ(w.limits.len, 0u);
  EXPECT_TRUE(w.consume_len(0).ok());
  EXPECT_FALSE(w.consume_len(1).ok());
}

TEST(Limited, DepthZeroDoesNotRunTheOperation) {
  Limited<VecWriter> w(VecWriter{}, Limits{0, 100});
  bool ran = false;
  auto r = w.with_limited_depth([&](auto&) -> Result<void> {
    ran = true;
    return {};
  });
  EXPECT_EQ(r.error(), Error(ErrorKind::DepthLimitExceeded));
  EXPECT_FALSE(ran);
  // Depth is unsigned, so lowering it before the check would wrap 0 to UINT32_MAX and lift the
  // limit.
  EXPECT_EQ(w.limits.depth, 0u);
}

TEST(Limited, DepthOneRunsAtZeroAndGivesTheLevelBackOnFailure) {
  Limited<VecWriter> w(VecWriter{}, Limits{1, 100});
  auto r = w.with_limited_depth([&](Limited<VecWriter>& inner) -> Result<void> {
    EXPECT_EQ(inner.limits.depth, 0u);
    EXPECT_TRUE(write_xdr(Empty{}, inner).ok());  // the empty value takes no level
    // An integer needs a level of its own and the outer call holds the only one. It fails before a
    // byte is written, and the outer call raises depth from 0 back to 1 as it passes the error on.
    return write_xdr(uint32_t{7}, inner);
  });
  EXPECT_EQ(r.error(), Error(ErrorKind::DepthLimitExceeded));
  EXPECT_EQ(w.limits.depth, 1u);
  EXPECT_TRUE(w.inner.bytes().empty());
}

TEST(Limited, DepthRestoreSaturates) {
  Limited<VecWriter> w(VecWriter{}, Limits{5, 0});
  auto r = w.with_limited_depth([](Limited<VecWriter>& inner) -> Result<void> {
    // Leaves the callback with depth already at the maximum. Giving the level back by plain
    // addition would wrap the counter to 0 and make later operations fail.
    inner.limits.depth = UINT32_MAX;
    return {};
  });
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(w.limits.depth, UINT32_MAX);
}

TEST(Integers, Encodings) {
  // Four bytes, big-endian, two's complement: 1000 is 3 * 256 + 232, hence 03 E8, and -2 is 2^32 -
  // 2, hence FF FF FF FE.
  EXPECT_EQ(to_xdr(uint32_t{1000}, kDefault).value(), hex("00 00 03 E8"));
  EXPECT_EQ(to_xdr(int32_t{-2}, kDefault).value(), hex("FF FF FF FE"));
  EXPECT_EQ(to_xdr(uint32_t{4294967295u}, kDefault).value(), hex("FF FF FF FF"));
  EXPECT_EQ(to_xdr(int32_t{INT32_MIN}, kDefault).value(), hex("80 00 00 00"));
  EXPECT_EQ(testing::decode<int32_t>(hex("FF FF FF FE")).value(), -2);
  EXPECT_EQ(testing::decode<int32_t>(hex("80 00 00 00")).value(), INT32_MIN);
  EXPECT_EQ(testing::decode<uint32_t>(hex("FF FF FF FF")).value(), 4294967295u);
}

TEST(Integers, Budget) {
  struct Case {
    Limits limits;
    std::optional<ErrorKind> error;
  };
  // An integer costs one level and four bytes, so {1, 3} is a byte short and {1, 4} just fits.
  // Afterwards the limits read {1, 0}: the level came back, the bytes did not.
  const Case cases[] = {
      {{0, 100}, ErrorKind::DepthLimitExceeded},
      {{1, 3}, ErrorKind::LengthLimitExceeded},
      {{1, 4}, std::nullopt},
  };
  for (const auto& c : cases) {
    Limited<VecWriter> w(VecWriter{}, c.limits);
    auto r = write_xdr(uint32_t{1}, w);
    if (c.error) {
      EXPECT_EQ(r.error(), Error(*c.error));
      EXPECT_TRUE(w.inner.bytes().empty());
    } else {
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(w.limits, (Limits{1, 0}));
    }
    size_t rest = 0;
    auto d = testing::decode<uint32_t>(hex("00 00 00 01"), c.limits, &rest);
    EXPECT_EQ(d.ok(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(d.error(), Error(*c.error));
    }
  }
}

TEST(Integers, ShortInputIsIoAfterTheBudgetWasCharged) {
  Limited<SliceReader> r(SliceReader(hex("00 01")), Limits{1, 10});
  auto v = read_xdr<uint32_t>(r);
  EXPECT_EQ(v.error(), Error(IoError::unexpected_eof()));
  // The four bytes are charged before the input is found too short, and they are not refunded: 10
  // becomes 6. The depth level is returned despite the failure.
  EXPECT_EQ(r.limits, (Limits{1, 6}));
}

TEST(Empty, WritesNothingUnderAnEmptyBudget) {
  auto bytes = to_xdr(Empty{}, Limits{0, 0});
  ASSERT_TRUE(bytes.ok());
  EXPECT_TRUE(bytes->empty());
}

TEST(PadLen, Table) {
  const size_t expected[] = {0, 3, 2, 1, 0, 3, 2, 1};
  for (size_t len = 0; len < std::size(expected); ++len) EXPECT_EQ(pad_len(len), expected[len]);
}

TEST(ToXdr, FailurePartWayReturnsOnlyTheError) {
  // The name's length word fits the budget, its body does not.
  auto udt = ScSpecTypeDef::make_udt(testing::sm<60>("Config"));
  // The kind word and the length word spend 8 of the 9 bytes, which leaves 1 for the six letters.
  // In full the value takes 4 + 4 + 6 bytes and 2 of filler, the 16 allowed below.
  auto r = to_xdr(udt, Limits{500, 9});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Error(ErrorKind::LengthLimitExceeded));
  EXPECT_EQ(to_xdr(udt, Limits{500, 16}).value().size(), 16u);
}

// Collects what the iterator yields until it reports the clean end or
// `max` items were seen.
template <class S>
std::vector<Result<S>> drain(ReadXdrIter<SliceReader, S>& it, size_t max = 100) {
  std::vector<Result<S>> out;
  // Errors are collected like values and do not end the loop, because the iterator can go on after
  // one. `max` keeps the loop finite when errors repeat and the clean end is not reached.
  while (out.size() < max) {
    auto item = it.next();
    if (!item) break;
    out.push_back(std::move(*item));
  }
  return out;
}

TEST(ReadXdrIter, EmptyStreamEndsAtOnce) {
  std::vector<uint8_t> none;
  Limited<SliceReader> r(SliceReader(none), kDefault);
  auto it = read_xdr_iter<uint32_t>(r);
  EXPECT_FALSE(it.next().has_value());
  EXPECT_FALSE(it.next().has_value());
}

TEST(ReadXdrIter, TwoValuesThenEnd) {
  auto bytes = hex("00 00 00 01 00 00 00 02");
  Limited<SliceReader> r(SliceReader(bytes), kDefault);
  auto it = read_xdr_iter<uint32_t>(r);
  auto items = drain(it);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(*items[0], 1u);
  EXPECT_EQ(*items[1], 2u);
  EXPECT_EQ(r.limits, kDefault);  // the caller's budget is not drawn down
  EXPECT_EQ(r.inner.position(), 8u);  // the stream itself is read through
}

TEST(ReadXdrIter, TrailingBytesStartAValueThatEndsEarly) {
  auto bytes = hex("00 00 00 01 00 00 00");
  Limited<SliceReader> r(SliceReader(bytes), kDefault);
  auto it = read_xdr_iter<uint32_t>(r);
  auto items = drain(it);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(*items[0], 1u);
  // Three bytes are left for a four-byte integer. The end is clean only when no byte remains
  // before a value, so this is an error item and not a silent stop.
  EXPECT_EQ(items[1].error(), Error(IoError::unexpected_eof()));
}

TEST(ReadXdrIter, LenBudgetIsSharedByAllValues) {
  auto bytes = hex("00 00 00 01 00 00 00 02");
  Limited<SliceReader> r(SliceReader(bytes), Limits{500, 7});
  auto it = read_xdr_iter<uint32_t>(r);
  auto first = it.next();
  ASSERT_TRUE(first && first->ok());
  // 7 - 4 leaves 3, so the second integer is refused although its four bytes are in the stream.
  EXPECT_EQ(it.limits().len, 3u);
  auto second = it.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->error(), Error(ErrorKind::LengthLimitExceeded));
  EXPECT_EQ(it.limits().depth, 500u);
  EXPECT_EQ(r.limits, (Limits{500, 7}));
}

TEST(ReadXdrIter, EachValueTakesOneLevelMore) {
  // A payload-less type needs 3 levels on its own, 4 through the iterator.
  auto bytes = hex("00 00 00 04");
  for (uint32_t depth : {3u, 4u}) {
    Limited<SliceReader> r(SliceReader(bytes), Limits{depth, 100});
    // The definition, its kind enumeration and the integer inside that make up the three levels,
    // so the direct read passes at both depths.
    EXPECT_TRUE(read_xdr<ScSpecTypeDef>(r).ok());
    Limited<SliceReader> again(SliceReader(bytes), Limits{depth, 100});
    auto it = read_xdr_iter<ScSpecTypeDef>(again);
    auto item = it.next();
    ASSERT_TRUE(item);
    if (depth == 3) {
      EXPECT_EQ(item->error(), Error(ErrorKind::DepthLimitExceeded));
    } else {
      EXPECT_EQ(item->value(), ScSpecTypeDef(ScSpecTypeDef::U32{}));
    }
  }
}

TEST(ReadXdrIter, NoFailedStateAfterAnInvalidValue) {
  // The bad kind word is consumed; the next call decodes what follows it.
  auto bytes = cat({word(15), word(1000), word(4)});
  Limited<SliceReader> r(SliceReader(bytes), kDefault);
  auto it = read_xdr_iter<ScSpecTypeDef>(r);
  // 15 is not a member of `ScSpecType`, so the first item fails once its word is read. The
  // remaining words decode as one value: 1000 opens an option and 4 is its U32 element.
  auto items = drain(it);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].error(), Error(ErrorKind::Invalid));
  EXPECT_EQ(items[1].value(), ScSpecTypeDef::make_option(ScSpecTypeDef::U32{}));
}

TEST(ReadXdrIter, ValueEndingMidStreamIsIoAndTheStreamIsThenAtItsEnd) {
  auto bytes = cat({word(2000), word(6), hex("43 6F 6E")});  // Udt "Con..." cut short
  Limited<SliceReader> r(SliceReader(bytes), kDefault);
  auto it = read_xdr_iter<ScSpecTypeDef>(r);
  auto items = drain(it);
  // The name announces six bytes and three are there. A single item shows that the failed read
  // used them up; had they stayed, the next call would have started another value on them.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].error(), Error(IoError::unexpected_eof()));
}

TEST(ReadXdrIter, ValuesAcrossTheBufferBoundary) {
  // 3,000 values (12,000 bytes) and one string whose body straddles 8,192.
  std::vector<uint8_t> bytes;
  // 2,047 words fill 8,188 bytes, so the kind word of the named type ends exactly at 8,192 and its
  // length word begins there.
  for (uint32_t i = 0; i < 2047; ++i) bytes = cat({bytes, word(4)});
  std::string name(60, 'x');
  bytes = cat({bytes, word(2000), testing::xstr(name)});
  for (uint32_t i = 0; i < 1000; ++i) bytes = cat({bytes, word(5)});
  Limited<SliceReader> r(SliceReader(bytes), kDefault);
  auto it = read_xdr_iter<ScSpecTypeDef>(r);
  auto items = drain(it, 10000);
  ASSERT_EQ(items.size(), 3048u);
  for (const auto& item : items) ASSERT_TRUE(item.ok());
  EXPECT_EQ(items[2047].value(), ScSpecTypeDef::make_udt(testing::sm<60>(name)));
  EXPECT_EQ(items.back().value(), ScSpecTypeDef(ScSpecTypeDef::I32{}));
  EXPECT_EQ(it.limits().len, kDefault.len - bytes.size());
}

TEST(ErrorText, DisplayAndDebugOfEveryMember) {
  struct Case {
    Error error;
    const char* text;
    const char* debug;
  };
  // A `Utf8Error` with a length stands for a bad sequence, one without it for input that stopped
  // inside a sequence. Errors with a payload show it in the debug form; plain kinds are bare
  // names.
  const Case cases[] = {
      {ErrorKind::Invalid, "xdr value invalid", "Invalid"},
      {ErrorKind::Unsupported, "xdr value unsupported", "Unsupported"},
      {ErrorKind::LengthExceedsMax, "xdr value max length exceeded", "LengthExceedsMax"},
      {ErrorKind::LengthMismatch, "xdr value length does not match", "LengthMismatch"},
      {ErrorKind::NonZeroPadding, "xdr padding contains non-zero bytes", "NonZeroPadding"},
      {Utf8Error{1, 1}, "invalid utf-8 sequence of 1 bytes from index 1",
       "Utf8Error(Utf8Error { valid_up_to: 1, error_len: Some(1) })"},
      {Utf8Error{3, std::nullopt}, "incomplete utf-8 byte sequence from index 3",
       "Utf8Error(Utf8Error { valid_up_to: 3, error_len: None })"},
      {ErrorKind::InvalidHex, "hex invalid", "InvalidHex"},
      {IoError::unexpected_eof(), "failed to fill whole buffer",
       "Io(Error { kind: UnexpectedEof, message: \"failed to fill whole buffer\" })"},
      {ErrorKind::DepthLimitExceeded, "depth limit exceeded", "DepthLimitExceeded"},
      {ErrorKind::LengthLimitExceeded, "length limit exceeded", "LengthLimitExceeded"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_string(c.error), c.text);
    EXPECT_EQ(debug_string(c.error), c.debug);
  }
}

}  // namespace
}  // namespace quorvan::xdr
