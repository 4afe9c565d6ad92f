/*
 * Checks the integer enum derive at two levels: the step for one variant, then the full token
 * output. Each test parses Rust source into a type item with the shared helpers and runs the step
 * or the derive on it. Errors are compared as a message plus the source text where they start and
 * end, the spec entry as a whole value, and the generated code as fragments with the whitespace
 * removed. The spec flag is switched on and off to show what depends on it.
 */
#include "macros/derive_enum_int.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/derive_type.hpp"
#include "macros/type_test_support.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::macros {
namespace {

using namespace type_test;
using toolkit::TokenStream;
using xdr::testing::sm;
using xdr::testing::vm;

// Spreads a parsed item over the derive's parameters; by default nothing is published and no
// library is named.
TokenStream derive(const toolkit::TypeItem& it, bool spec = false,
                   const std::optional<std::string>& lib = std::nullopt) {
  return derive_type_enum_int(crate_path(), it.vis, it.ident, it.attrs, it.variants, spec, lib);
}

// The same cases serve integer enums and error enums.
TEST(IntEnumCase, DiscriminantsAndNames) {
  struct Case {
    std::string variant;
    std::uint32_t value;  // when no error
    std::vector<ShownError> errors;
  };
  // These sit on both sides of the name limit: 60 bytes pass, 61 do not.
  const std::string n60 = std::string(60, 'N'), n61 = std::string(61, 'M');
  const Case cases[] = {
      {"A = 1", 1, {}},
      {"A = 4294967295", 4294967295u, {}},
      {"A = 0x10", 16, {}},
      {"A = 0b1_0000", 16, {}},
      {"A = 1_000", 1000, {}},
      {"A = 7u8", 7, {}},
      {"A = 4294967296",
       0,
       {{"unsupported discriminant value on enum variant, must be parseable as u32", "4294967296",
         "4294967296"}}},
      {"A = -1", 0, {{"unsupported discriminant value on enum variant", "-", "1"}}},
      {"A = 1 + 1", 0, {{"unsupported discriminant value on enum variant", "1", "1"}}},
      {"A = 'a'", 0, {{"unsupported discriminant value on enum variant", "'a'", "'a'"}}},
      {"A = 1.0", 0, {{"unsupported discriminant value on enum variant", "1.0", "1.0"}}},
      {"A = SOME_CONST",
       0,
       {{"unsupported discriminant value on enum variant", "SOME_CONST", "SOME_CONST"}}},
      {"A = (1)", 0, {{"unsupported discriminant value on enum variant", "(1)", "(1)"}}},
      {"A = 1 as u32", 0, {{"unsupported discriminant value on enum variant", "1", "u32"}}},
      {n60 + " = 3", 3, {}},
      // Published as the empty name the case would be lost: an error instead.
      {n61 + " = 3", 3, {{"enum variant name is too long: 61, max is 60", n61, n61}}},
      {n61 + " = -3",
       0,
       {{"unsupported discriminant value on enum variant", "-", "3"},
        {"enum variant name is too long: 61, max is 60", n61, n61}}},
  };
  for (const Case& c : cases) {
    const std::string source = "enum E { " + c.variant + " }";
    toolkit::TypeItem it = item(source);
    // This has to be an ASSERT, because `variants[0]` is read below.
    ASSERT_EQ(it.variants.size(), 1u) << c.variant;
    toolkit::Errors errors;
    IntEnumCase got = int_enum_case(it.variants[0], errors);
    // The source text is passed along so that an error's position can be shown as text: `1 as u32`
    // must be flagged from `1` to `u32`, not just at its first token.
    EXPECT_EQ(shown_errors(toolkit::to_compile_errors(errors), source), c.errors) << c.variant;
    // A rejected case is only partly filled in. The 61-byte name, for one, leaves `name` empty,
    // which the last comparison below would refuse.
    if (!c.errors.empty()) continue;
    EXPECT_EQ(got.value, c.value) << c.variant;
    // Whatever base, underscores or suffix the source used, the literal comes out in plain
    // decimal: `0b1_0000` must print as `16u32`.
    EXPECT_EQ(toolkit::print(got.literal), std::to_string(c.value) + "u32");
    EXPECT_EQ(got.name.as_ref(), it.variants[0].ident->text);
  }
}

// `A` and `C` are valid but produce no code once `B` and `D` fail. Both failures are reported in
// one run, in declaration order, so the derive must not stop at the first.
TEST(DeriveEnumInt, ErrorsOfAllVariantsAndNothingElse) {
  const char* source = "pub enum E { A = 1, B = -1, C = 3, D = X }";
  toolkit::TypeItem it = item(source);
  // Publishing must not change the errors, as they are returned before any spec entry is built.
  for (bool spec : {false, true}) {
    EXPECT_EQ(
        shown_errors(derive(it, spec), source),
        (std::vector<ShownError>{{"unsupported discriminant value on enum variant", "-", "1"},
                                 {"unsupported discriminant value on enum variant", "X", "X"}}));
  }
}

TEST(DeriveEnumInt, PublishedEntryAndTokens) {
  // Each variant covers a different path: a doc comment on `Low`, a hex value on `High`, a
  // repeated value on `Same`, and a raw identifier with a `u8` suffix on `r#Raw`.
  toolkit::TypeItem it = item(
      "/// Levels.\n#[derive(Clone, Copy)]\npub enum Level {\n  /// Low.\n  Low = 1,\n"
      "  High = 0x10,\n  Same = 1,\n  r#Raw = 7u8,\n}");
  TokenStream out = derive(it, true, "lib");
  using Case = xdr::ScSpecUdtEnumCaseV0;
  xdr::ScSpecUdtEnumV0 want;
  want.doc = sm<1024>("Levels.");
  want.lib = sm<80>("lib");
  want.name = sm<60>("Level");
  // Equal values are not compared with each other.
  want.cases = vm<Case, 50>(
      {Case{sm<1024>("Low."), sm<60>("Low"), 1}, Case{sm<1024>(""), sm<60>("High"), 16},
       Case{sm<1024>(""), sm<60>("Same"), 1}, Case{sm<1024>(""), sm<60>("r#Raw"), 7}});
  // The entry holds plain numbers, so `0x10` is expected as 16 and `7u8` as 7, and the `r#` stays
  // in the case name.
  EXPECT_TRUE(spec_entry(out) == xdr::ScSpecEntry{want});

  std::string text = squeeze(out);
  // Some fragments span a boundary to fix the order as well: the copy assertion runs straight into
  // the first impl, and the last `TryInto` impl straight into the `const` block that follows it.
  // The arms repeat `1u32` for `Low` and `Same`, in declaration order.
  const char* pieces[] = {
      "pubstatic__SPEC_XDR_TYPE_LEVEL:[u8;",
      "const_:()={fnassert_copy(v:Level)->impl::core::marker::Copy{v}};"
      "implquorvan_sdk::TryFromVal<quorvan_sdk::Env,quorvan_sdk::Val>forLevel{",
      "letdiscriminant:u32=val.try_into_val(env)?;::core::result::Result::Ok(matchdiscriminant{"
      "1u32=>Self::Low,16u32=>Self::High,1u32=>Self::Same,7u32=>Self::r#Raw,"
      "_=>::core::result::Result::Err(quorvan_sdk::ConversionError{})?,})",
      "::core::result::Result::Ok(matchval{Level::Low=>1u32.into(),Level::High=>16u32.into(),Level::Same=>1u32.into(),"
      "Level::r#Raw=>7u32.into(),})",
      "ifletquorvan_sdk::xdr::ScVal::U32(discriminant)=val{::core::result::Result::Ok(match*discriminant{"
      "1u32=>Self::Low,16u32=>Self::High,1u32=>Self::Same,7u32=>Self::r#Raw,"
      "_=>::core::result::Result::Err(quorvan_sdk::xdr::Error::Invalid)?,})}else{::core::result::Result::Err(quorvan_sdk::xdr::Error::Invalid)}",
      "impl::core::convert::TryInto<quorvan_sdk::xdr::ScVal>for&Level{typeError=quorvan_sdk::xdr::Error;"
      "#[inline(always)]fntry_into(self)->::core::result::Result<quorvan_sdk::xdr::ScVal,quorvan_sdk::xdr::Error>"
      "{::core::result::Result::Ok((*selfasu32).into())}}"
      "impl::core::convert::TryInto<quorvan_sdk::xdr::ScVal>forLevel{typeError=quorvan_sdk::xdr::Error;"
      "#[inline(always)]fntry_into(self)->::core::result::Result<quorvan_sdk::xdr::ScVal,quorvan_sdk::xdr::Error>"
      "{::core::result::Result::Ok((selfasu32).into())}}const_:()={",
      "pubenumArbitraryLevel{Low,High,Same,r#Raw,}",
  };
  for (const char* piece : pieces) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin\n" << text;
  }
  // The output must end with the close of that last `const` block, with nothing after it.
  EXPECT_EQ(text.substr(text.size() - 2), "};");

  // Not exported: the copy assertion comes first.
  EXPECT_EQ(squeeze(derive(it, false)).find("const_:()={fnassert_copy"), 0u);
}

// 51 variants, `C0` to `C50`, are one more than the spec entry can hold.
TEST(DeriveEnumInt, CaseCountBoundsOnlyThePublishedEntry) {
  std::string src = "pub enum Many {";
  for (int i = 0; i < 51; ++i) src += " C" + std::to_string(i) + " = " + std::to_string(i) + ",";
  toolkit::TypeItem it = item(src + " }");
  // `nullopt` means that no panic occurred: the conversions alone have no limit on the number of
  // variants.
  EXPECT_EQ(panic_of([&] { derive(it, false); }), std::nullopt);
  // Too many cases end in a panic with this exact text, not in a compile error gathered with the
  // others.
  EXPECT_EQ(panic_of([&] { derive(it, true); }),
            "called `Result::unwrap()` on an `Err` value: LengthExceedsMax");
}

}  // namespace
}  // namespace quorvan::macros
