// Meta entries: layout, filler and the byte budget.
#include "xdr/meta.hpp"

#include <gtest/gtest.h>

#include "xdr/xdr_testing.hpp"

namespace quorvan::xdr {
namespace {

using testing::cat;
using testing::hex;
using testing::kDefault;
using testing::word;
using testing::xstr;

// Checks the exact bytes of encoded meta entries and what they cost in length and depth. The
// helper `meta` builds the entries from plain strings.
ScMetaEntry meta(std::string key, std::string val) {
  return ScMetaEntry{ScMetaV0{StringM<UINT32_MAX>::try_from(std::move(key)).value(),
                              StringM<UINT32_MAX>::try_from(std::move(val)).value()}};
}

TEST(ScMetaEntry, Layouts) {
  // The length word counts the text without its filler: "rsver" is announced as 5 and occupies 8
  // bytes, "1.0" as 3 and occupies 4. "abcd" is already a multiple of four and gets none.
  const std::pair<ScMetaEntry, std::vector<uint8_t>> cases[] = {
      {meta("", ""), hex("00 00 00 00, 00 00 00 00, 00 00 00 00")},
      {meta("rsver", "1.0"),
       hex("00 00 00 00 | 00 00 00 05, 72 73 76 65, 72 00 00 00 | 00 00 00 03, 31 2E 30 00")},
      {meta("abcd", "x"), cat({word(0), xstr("abcd"), xstr("x")})},
      {meta("abcde", ""), cat({word(0), word(5), hex("61 62 63 64 65 00 00 00"), word(0)})},
  };
  for (const auto& [entry, bytes] : cases) {
    EXPECT_EQ(entry.discriminant(), ScMetaKind::ScMetaV0);
    EXPECT_EQ(to_xdr(entry, kDefault).value(), bytes);
  }
}

TEST(ScMetaEntry, KeyAndValueShareTheByteBudget) {
  // 12 + 8,388,600 + 8,388,604 bytes is exactly the budget.
  auto exact = to_xdr(meta(std::string(8388600, 'k'), std::string(8388604, 'v')), kDefault);
  // The 12 bytes are the kind word and two length words. Both text lengths are multiples of four,
  // so no filler is added and the sum is 16,777,216.
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact->size(), kDefault.len);
  // One more value byte brings three bytes of filler with it.
  EXPECT_EQ(to_xdr(meta(std::string(8388600, 'k'), std::string(8388605, 'v')), kDefault).error(),
            Error(ErrorKind::LengthLimitExceeded));
}

TEST(ScMetaEntry, Depth) {
  // Entry, record, string, length word.
  EXPECT_TRUE(to_xdr(meta("k", "v"), Limits{4, 100}).ok());
  // The key's levels are given back before the value is written, so two strings need no more depth
  // than one.
  EXPECT_EQ(to_xdr(meta("k", "v"), Limits{3, 100}).error(), Error(ErrorKind::DepthLimitExceeded));
}

}  // namespace
}  // namespace quorvan::xdr
