/*
 * Runs the spec reader over small modules assembled byte by byte. A table pairs each module with
 * either the expected error kind or the expected entries, covering damaged headers, size integers,
 * section names, repeated sections and bad entries. Separate tests cover the raw copy, the fixed
 * error texts and the depth limit, where the codec's own error is inspected as well.
 */
#include "spec/read.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "spec/wasm_testing.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::spec {
namespace {

using namespace testing;
using xdr::testing::hex;
using Kind = FromWasmError::Kind;

// Entries of the fixtures, with their XDR forms.
const xdr::ScSpecEntry kA = function_entry("a");
const xdr::ScSpecEntry kB = enum_entry("E", "X", 7);
// Constants in one file are initialised from top to bottom, so the entries must stay above the
// encodings made from them.
const Bytes kSpecA = encode({kA});
const Bytes kSpecAB = encode({kA, kB});

// A row expects either an error or entries. When `error` is set, `entries` is not compared, which
// is why failing rows leave it out.
struct Case {
  const char* what;
  Bytes module;
  // The error, or (none) the entries read.
  std::optional<Kind> error;
  std::vector<xdr::ScSpecEntry> entries = {};
};

// clang-format off
std::vector<Case> cases() {
  // A valid section holding one entry. Rows place it before or after damage to show how far the
  // walk gets: damage ahead of it is a Read error, damage behind it goes unnoticed.
  const Bytes spec_section = custom("contractspecv0", kSpecA);
  // Sizes are LEB128 integers: seven bits per byte, lowest first, with the high bit meaning that
  // more follow. `81 80 80 80 00` is therefore 1 in five bytes and is accepted. In `80 80 80 80
  // 10` the last byte adds 0x10 shifted left by 28, which is 2^32 and one too large for 32 bits.
  return {
      {"empty file", {}, Kind::Read},
      {"text file", hex("68656c6c6f0a" /* hello\n */), Kind::Read},
      {"wrong magic", hex("0061736e" /* \0asn */ "01000000"), Kind::Read},
      {"magic alone", hex("0061736d"), Kind::Read},
      {"wrong version", hex("0061736d" "02000000" /* version 2 */), Kind::Read},
      {"header alone", header(), Kind::NotFound},
      {"section size past the end",
       cat({header(), hex("01" /* type */ "05" /* size 5 */ "010203" /* 3 bytes */)}), Kind::Read},
      {"size cut inside its integer", cat({header(), hex("01" "80" /* continues, then ends */)}),
       Kind::Read},
      {"size integer longer than 5 bytes",
       cat({header(), hex("01" "8080808080" "00" /* 6-byte zero */)}), Kind::Read},
      {"size integer past 32 bits", cat({header(), hex("01" "8080808010" /* 2^32 */)}), Kind::Read},
      {"size in 5 bytes, below 2^32, is read",
       cat({header(), hex("01" "8180808000" /* 1, padded */ "00"), spec_section}), std::nullopt,
       {kA}},
      {"custom name past its section", cat({header(), hex("00" "02" "05" /* name of 5 */ "61")}),
       Kind::Read},
      {"custom section without a name", cat({header(), hex("00" "00")}), Kind::Read},
      {"no spec section",
       cat({header(), section(1, {0x00}), custom("contractmetav0", {1, 2, 3}), section(10, {0})}),
       Kind::NotFound},
      {"look-alike names",
       cat({header(), custom("contractspecV0", kSpecA), custom("contractspecv0 ", kSpecA),
            custom("contractspec", kSpecA), custom("", kSpecA)}),
       Kind::NotFound},
      {"spec name on a non-custom section",
       cat({header(), section(1, cat({hex("0e" "636f6e7472616374 7370656376 30" /* contractspecv0 */),
                                     kSpecA}))}),
       Kind::NotFound},
      {"empty spec section", cat({header(), custom("contractspecv0", {})}), std::nullopt, {}},
      {"two entries", cat({header(), custom("contractspecv0", kSpecAB)}), std::nullopt, {kA, kB}},
      {"two spec sections: the first wins",
       cat({header(), custom("contractspecv0", encode({kB})), custom("contractspecv0", kSpecAB)}),
       std::nullopt, {kB}},
      {"an undecodable second spec section is not read",
       cat({header(), spec_section, custom("contractspecv0", {0xFF})}), std::nullopt, {kA}},
      {"stray bytes after the entries",
       cat({header(), custom("contractspecv0", cat({kSpecAB, hex("000000")}))}), Kind::Parse},
      {"unknown entry kind",
       cat({header(), custom("contractspecv0", hex("00000009" /* kind 9 */))}), Kind::Parse},
      {"last entry cut short",
       cat({header(), custom("contractspecv0", Bytes(kSpecAB.begin(), kSpecAB.end() - 4))}),
       Kind::Parse},
      {"damage after the section is not seen",
       cat({header(), spec_section, hex("0a" "7f" /* size 127 */ "00")}), std::nullopt, {kA}},
      {"damage before the section", cat({header(), hex("0a" "7f" "00"), spec_section}), Kind::Read},
      {"unknown section ids are walked over",
       cat({header(), section(0x7F, {1, 2}), spec_section}), std::nullopt, {kA}},
  };
}
// clang-format on

TEST(SpecReadTest, Fixtures) {
  for (const Case& c : cases()) {
    auto got = from_wasm(c.module);
    if (c.error) {
      // The ASSERT forms stop the test at the first row with the wrong outcome, since calling
      // error() on a success, or reading the value of a failure, would throw from std::get. The
      // row's text names the module concerned.
      ASSERT_FALSE(got.ok()) << c.what;
      EXPECT_EQ(got.error().kind, *c.error) << c.what;
    } else {
      ASSERT_TRUE(got.ok()) << c.what << ": " << to_string(got.error());
      EXPECT_EQ(*got, c.entries) << c.what;
    }
  }
}

// The two sections have different bodies, so the result shows that the first is taken and that the
// second is not joined to it.
TEST(SpecReadTest, RawSectionIsTheFirstBodyCopied) {
  // Three bytes cannot hold even the four-byte kind that starts an XDR entry, so this body is
  // certain not to decode.
  Bytes module = cat({header(), custom("contractspecv0", {1, 2, 3}), custom("contractspecv0", {4})});
  auto raw = raw_from_wasm(module);
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(*raw, (Bytes{1, 2, 3}));
  // raw_from_wasm never decodes: undecodable bytes come back as they are.
  EXPECT_FALSE(parse_raw(*raw).ok());
}

TEST(SpecReadTest, TextsAreFixed) {
  auto not_found = from_wasm(header());
  // One byte is too short for the module header, so the walk fails before any section.
  auto read = from_wasm(hex("00"));
  auto kind = from_wasm(cat({header(), custom("contractspecv0", hex("00000009"))}));
  // The kind is 0, a function, with an empty doc and then a name length of 0x21, which is 33. It
  // fails further into the entry than the unknown kind 9 above, and so with a different codec
  // error.
  auto length = from_wasm(cat(
      {header(), custom("contractspecv0", hex("00000000" "00000000" "00000021" /* name of 33 */))}));
  ASSERT_FALSE(kind.ok());
  ASSERT_FALSE(length.ok());
  // Two different codec errors, one text.
  EXPECT_NE(xdr::to_string(kind.error().parse), xdr::to_string(length.error().parse));
  EXPECT_EQ(to_string(kind.error()), "parsing contract spec");
  EXPECT_EQ(to_string(length.error()), "parsing contract spec");
  EXPECT_EQ(to_string(read.error()), "reading wasm");
  EXPECT_EQ(to_string(not_found.error()), "contract spec not found");
}

// Each option takes four bytes, so 600 of them add 2,400 bytes, far below the byte budget of
// 16,777,216. The depth of 500 is thus the limit that is hit.
TEST(SpecReadTest, NestingPastTheDepthBudgetIsAParseError) {
  // A function result nested 600 options deep.
  Bytes spec = hex("00000000" /* function */ "00000000" /* doc */ "00000001" "61000000" /* a */
                   "00000000" /* inputs */ "00000001" /* one output */);
  for (int i = 0; i < 600; ++i) spec = cat({spec, hex("000003e8" /* option */)});
  // The innermost type closes the nesting, so the input does not simply end in the middle of a
  // type.
  spec = cat({spec, hex("00000004" /* u32 */)});
  auto got = from_wasm(cat({header(), custom("contractspecv0", spec)}));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, Kind::Parse);
  // The kind alone would also fit a malformed entry. Looking at the carried codec error shows that
  // the depth limit was the cause and that from_wasm passes that error on.
  EXPECT_EQ(got.error().parse.kind(), xdr::ErrorKind::DepthLimitExceeded);
}

}  // namespace
}  // namespace quorvan::spec
