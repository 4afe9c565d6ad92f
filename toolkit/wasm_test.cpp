/*
 * Tests the LEB128 reader and the section walker on byte arrays written out by hand. They cover
 * accepted and rejected integers, a walk over three sections, and the offset reported for each
 * kind of broken framing.
 */
#include "toolkit/wasm.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvan::toolkit {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WasmTest, VarU32) {
  struct Case {
    Bytes bytes;
    std::optional<std::uint32_t> value;  // none: an error
    std::size_t end = 0;                 // position after the value
  };
  // Reading stops at the first byte without the high bit, so 0xAA after 0x7F is left alone and
  // `end` is 1. 80 01 gives 0 + (1 << 7) = 128.
  const Case cases[] = {
      {{0x00}, 0u, 1},
      {{0x7F, 0xAA}, 127u, 1},
      {{0x80, 0x01}, 128u, 2},
      {{0xE5, 0x8E, 0x26}, 624485u, 3},
      {{0x80, 0x80, 0x80, 0x80, 0x00}, 0u, 5},               // padded to 5 bytes
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFFu, 5},      // the largest
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, std::nullopt},        // bit 33
      {{0x80, 0x80, 0x80, 0x80, 0x70}, std::nullopt},        // bits 33 to 35
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, std::nullopt},  // 6 bytes
      {{0x80}, std::nullopt},                                // cut short
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    std::uint32_t value = 0;
    WasmError error;
    bool ok = read_var_u32(c.bytes, pos, value, error);
    // ASSERT leaves the test on a mismatch, so `*c.value` below is not reached with an empty
    // optional.
    ASSERT_EQ(ok, c.value.has_value()) << testing::PrintToString(c.bytes) << error.message;
    if (ok) {
      EXPECT_EQ(value, *c.value);
      EXPECT_EQ(pos, c.end);
    } else {
      EXPECT_FALSE(error.message.empty());
    }
  }
}

TEST(WasmTest, WalksSectionsInOrder) {
  const Bytes module = {
      0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00,  // header
      0x01, 0x02, 0xAA, 0xBB,                          // section 1, 2 bytes
      0x00, 0x04, 0x02, 'h',  'i',  0x07,              // custom "hi", data 07
      0x00, 0x01, 0x00,                                // custom "", no data
  };
  // The reader and the sections point into `module`, which therefore has to stay alive and
  // unchanged for the whole test.
  WasmReader reader(module);
  WasmSection s;
  ASSERT_EQ(reader.next(s), WasmStep::Section);
  EXPECT_EQ(s.id, 1);
  EXPECT_EQ(s.offset, 8u);
  EXPECT_EQ(Bytes(s.contents.begin(), s.contents.end()), (Bytes{0xAA, 0xBB}));
  EXPECT_FALSE(s.is_custom());
  ASSERT_EQ(reader.next(s), WasmStep::Section);
  EXPECT_TRUE(s.is_custom());
  EXPECT_EQ(s.name, "hi");
  EXPECT_EQ(Bytes(s.data.begin(), s.data.end()), Bytes{0x07});
  ASSERT_EQ(reader.next(s), WasmStep::Section);
  // `s` is reused from the section named "hi", so this also shows that the old name and data do
  // not linger.
  EXPECT_EQ(s.name, "");
  EXPECT_TRUE(s.data.empty());
  EXPECT_EQ(reader.next(s), WasmStep::End);
}

TEST(WasmTest, ErrorsStickWithTheirOffset) {
  struct Case {
    Bytes module;
    std::size_t offset;
  };
  // A short magic reports 0 and a short header its length, 6. A size past the end reports the
  // section's id byte at 8, while a cut integer reports the position where the next byte was due,
  // 10 or 11.
  const Case cases[] = {
      {{}, 0},
      {{0x00, 0x61, 0x73}, 0},
      {{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00}, 6},
      {{0x00, 0x61, 0x73, 0x6D, 0x02, 0x00, 0x00, 0x00}, 4},
      {{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01}, 8},   // size past the end
      {{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00, 0x05, 0x80}, 10},  // size cut short
      {{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x80}, 11},  // name length cut
  };
  for (const Case& c : cases) {
    WasmReader reader(c.module);
    WasmSection s;
    EXPECT_EQ(reader.next(s), WasmStep::Error) << testing::PrintToString(c.module);
    EXPECT_EQ(reader.error().offset, c.offset) << testing::PrintToString(c.module);
    // A second call has to repeat the error rather than resume after the bad bytes.
    EXPECT_EQ(reader.next(s), WasmStep::Error);
  }
}

}  // namespace
}  // namespace quorvan::toolkit
