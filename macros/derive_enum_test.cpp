/*
 * Checks the derive for enums whose variants are bare or carry tuple fields. Tests parse Rust
 * source into a type item, derive from it, and look at the errors, the published union entry or
 * the generated conversion arms. Generated code is compared with its whitespace removed, so the
 * fragments do not depend on how tokens are spaced. The same item is often derived with and
 * without the spec flag, to separate what belongs to the entry from what is generated either way.
 */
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

// `crate` is the path that the generated code puts before SDK names. A test can replace it to show
// that the path is taken from the argument and not fixed in the templates.
TokenStream derive(const toolkit::TypeItem& it, bool spec = false,
                   const std::optional<std::string>& lib = std::nullopt,
                   const TokenStream& crate = crate_path()) {
  return derive_type_enum(crate, it.vis, it.ident, it.attrs, it.variants, spec, lib);
}

// Returns `s` written `n` times with no separator, for names of an exact length.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Builds a tuple's field list, so `fields(3)` is `u32, u32, u32`. No comma trails, because the
// same text is reused below as the expected source of an error.
std::string fields(int n, std::string_view ty = "u32") {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(ty);
  return out;
}

TEST(DeriveEnum, ChecksGatherEveryErrorInOrder) {
  struct Case {
    std::string input;
    std::vector<ShownError> errors;  // empty: the enum derives
  };
  // The limit for a variant name is 32 bytes here, so these two are the longest that passes and
  // the shortest that fails.
  const std::string n32 = repeat("A", 32), n33 = repeat("B", 33);
  // 17 characters would fit, but each takes two bytes in UTF-8. The reported 34 shows that bytes
  // are counted, not characters.
  const std::string wide = repeat("\u00e9", 17);  // 34 bytes
  // One variant that breaks three rules at once: its fields are named, `f4` has the unsupported
  // type `&u32`, and 13 fields are one over the limit of 12. It shows that a failed check does not
  // hide the later ones.
  const std::string named13 = "V { " + [] {
    std::string s;
    for (int i = 0; i < 13; ++i) s += "f" + std::to_string(i) + (i == 4 ? ": &u32, " : ": u32, ");
    return s;
  }() + "}";
  // In an expected error, `?` as the start means that only the message is compared. The limits are
  // tried from both sides, 32 and 33 bytes for names, 12 and 13 for fields. In the last row the
  // valid `Ok(u32)` stands between two faulty variants and must add nothing.
  const Case cases[] = {
      {"enum E {}", {{"enum E must have variants", "E", "E"}}},
      {"enum E { " + n32 + " }", {}},
      {"enum E { " + n33 + " }", {{"enum field name is too long: 33, max is 32", n33, n33}}},
      {"enum E { " + wide + "(u32) }",
       {{"enum field name is too long: 34, max is 32", wide, wide}}},
      {"enum E { A, V() }", {{"enum variant V is unsupported 0-element tuple", "()", "()"}}},
      {"enum E { V { a: u32 } }",
       {{"enum variant V has unsupported named fields", "{a : u32}", "{a : u32}"}}},
      {"enum E { V {} }", {{"enum variant V has unsupported named fields", "{}", "{}"}}},
      {"enum E { V(" + fields(12) + ") }", {}},
      {"enum E { V(" + fields(13) + ") }",
       {{"enum variant name V has too many tuple values, max 12 supported", "(" + fields(13) + ")",
         "(" + fields(13) + ")"}}},
      // Per variant: shape, then field types, then the count.
      {"enum E { " + named13 + " }",
       {{"enum variant V has unsupported named fields", "?", "?"},
        {"unsupported type", "&", "u32"},
        {"enum variant name V has too many tuple values, max 12 supported", "?", "?"}}},
      // Variants in declaration order, each with all its errors.
      {"enum E { " + n33 + "(), Ok(u32), W(&str, Vec<u32, u32>) }",
       {{"enum field name is too long: 33, max is 32", n33, n33},
        {"enum variant " + n33 + " is unsupported 0-element tuple", "()", "()"},
        {"unsupported type", "&", "str"},
        {"incorrect number of generic arguments, expect one for Vec<T>", "Vec", ">"}}},
  };
  for (const Case& c : cases) {
    toolkit::TypeItem it = item(c.input);
    // Both settings of the flag must give the same errors, and a valid enum must derive under
    // both.
    for (bool spec : {false, true}) {
      TokenStream out = derive(it, spec);
      if (c.errors.empty()) {
        // An empty error list is not taken as success by itself: the output must really contain a
        // conversion.
        EXPECT_TRUE(holds(out, "impl quorvan_sdk::TryFromVal")) << c.input;
        continue;
      }
      std::vector<ShownError> got = shown_errors(out, c.input);
      // The count is asserted first because the loop below indexes both lists by the same `i`.
      ASSERT_EQ(got.size(), c.errors.size()) << c.input;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, c.errors[i].message) << c.input;
        if (c.errors[i].start != "?") {
          // Both sides are squeezed, so `{a : u32}` and `{a: u32}` count as the same text.
          EXPECT_EQ(squeeze(got[i].start), squeeze(c.errors[i].start)) << c.input;
          EXPECT_EQ(squeeze(got[i].end), squeeze(c.errors[i].end)) << c.input;
        }
      }
    }
  }
}

// The enum mixes documented and undocumented variants, with and without fields, to cover both
// kinds of union case.
TEST(DeriveEnum, PublishedEntry) {
  toolkit::TypeItem it = item(
      "/// A choice.\n/// Of three.\npub enum Choice {\n"
      "  /// Nothing.\n  None,\n  One(u32),\n  /// Two of them.\n  Two(Vec<Point>, Option<i64>),\n"
      "  r#Raw,\n}");
  TokenStream out = derive(it, true, "mylib");
  xdr::ScSpecUdtUnionV0 want;
  // The two doc lines are joined by a newline, and the space after each `///` is dropped.
  want.doc = sm<1024>("A choice.\nOf three.");
  want.lib = sm<80>("mylib");
  want.name = sm<60>("Choice");
  using Case = xdr::ScSpecUdtUnionCaseV0;
  using xdr::ScSpecType;
  using xdr::ScSpecTypeDef;
  // Variants without fields become void cases and those with fields become tuple cases, in
  // declaration order. `Point` is not a built-in type, so it is recorded by name as a user-defined
  // type inside the `Vec`. A missing doc comment gives an empty doc, not an absent one.
  want.cases = vm<Case, 50>({
      Case{xdr::ScSpecUdtUnionCaseVoidV0{sm<1024>("Nothing."), sm<60>("None")}},
      Case{xdr::ScSpecUdtUnionCaseTupleV0{
          sm<1024>(""), sm<60>("One"),
          vm<ScSpecTypeDef, 12>({ScSpecTypeDef::of(ScSpecType::U32)})}},
      Case{xdr::ScSpecUdtUnionCaseTupleV0{
          sm<1024>("Two of them."), sm<60>("Two"),
          vm<ScSpecTypeDef, 12>({ScSpecTypeDef::make_vec(ScSpecTypeDef::make_udt(sm<60>("Point"))),
                                 ScSpecTypeDef::make_option(ScSpecTypeDef::of(ScSpecType::I64))})}},
      // A raw identifier keeps its prefix in the case name.
      Case{xdr::ScSpecUdtUnionCaseVoidV0{sm<1024>(""), sm<60>("r#Raw")}},
  });
  EXPECT_TRUE(spec_entry(out) == xdr::ScSpecEntry{want});
  std::string text = squeeze(out);
  // Equal positions mean that no other `pub static` comes before the entry's bytes.
  EXPECT_EQ(text.find("pubstatic__SPEC_XDR_TYPE_CHOICE:[u8;"), text.find("pubstatic"));
  // The generated name table follows declaration order, which matters because host decoding
  // selects a variant by its position in it. The raw identifier keeps its `r#` here too.
  EXPECT_NE(text.find(R"(constCASES:&'static[&'staticstr]=&["None","One","Two","r#Raw"];)"),
            std::string::npos);

  // Without the flag: no static, no spec_xdr; the conversions come first.
  out = derive(it, false, "mylib");
  // The library name is still passed, so this also shows that a library alone does not cause an
  // entry to be published.
  EXPECT_FALSE(byte_string(out).has_value());
  EXPECT_FALSE(holds(out, "spec_xdr"));
  EXPECT_EQ(squeeze(out).find("implquorvan_sdk::TryFromVal<quorvan_sdk::Env,quorvan_sdk::Val>"),
            0u);
}

// One unit and one two-field variant are enough to show each arm in all four conversions: from and
// to host values, and from and to XDR.
TEST(DeriveEnum, ArmsOfUnitAndTupleCases) {
  toolkit::TypeItem it = item("pub(crate) enum U { A, V(u32, i64) }");
  // With this path every SDK name in the fragments must start with `crate::sdk`, so a path fixed
  // in a template would make them fail to match.
  std::string text = squeeze(derive(it, false, std::nullopt, crate_path("crate::sdk")));
  // The variant's name travels as the first element, so `A` encodes as a tuple of one and `V(u32,
  // i64)` as a tuple of three. When decoding, `iter` holds only the fields: more than two for `V`
  // are refused by the length check, and fewer make `iter.next()` return nothing, which `ok_or`
  // turns into an error.
  const char* pieces[] = {
      // Host decoding, keyed by position.
      "0=>{ifiter.len()>0{return::core::result::Result::Err(crate::sdk::ConversionError);}Self::A},"
      "1=>{ifiter.len()>2usize{return::core::result::Result::Err(crate::sdk::ConversionError);}"
      "Self::V(iter.next().ok_or(crate::sdk::ConversionError)??.try_into_val(env)?,"
      "iter.next().ok_or(crate::sdk::ConversionError)??.try_into_val(env)?,)},"
      "_=>::core::result::Result::Err(crate::sdk::ConversionError{})?,})",
      // Host encoding.
      "U::A=>{lettup:(crate::sdk::Val,)=(crate::sdk::Symbol::try_from_val(env,&\"A\")?.to_val(),);"
      "tup.try_into_val(env).map_err(::core::convert::Into::into)},",
      "U::V(refvalue0,refvalue1,)=>{lettup:(crate::sdk::Val,crate::sdk::Val,crate::sdk::Val,)="
      "(crate::sdk::Symbol::try_from_val(env,&\"V\")?.to_val(),value0.try_into_val(env)?,"
      "value1.try_into_val(env)?,);tup.try_into_val(env).map_err(::core::convert::Into::into)},",
      // XDR decoding, keyed by name.
      "\"A\"=>{ifiter.len()>0{return::core::result::Result::Err(crate::sdk::xdr::Error::Invalid);}Self::A},",
      "\"V\"=>{ifiter.len()>2usize{return::core::result::Result::Err(crate::sdk::xdr::Error::Invalid);}"
      "letrv0:crate::sdk::Val=iter.next().ok_or(crate::sdk::xdr::Error::Invalid)?"
      ".try_into_val(env).map_err(|_|crate::sdk::xdr::Error::Invalid)?;"
      "letrv1:crate::sdk::Val=iter.next().ok_or(crate::sdk::xdr::Error::Invalid)?"
      ".try_into_val(env).map_err(|_|crate::sdk::xdr::Error::Invalid)?;"
      "Self::V(rv0.try_into_val(env).map_err(|_|crate::sdk::xdr::Error::Invalid)?,"
      "rv1.try_into_val(env).map_err(|_|crate::sdk::xdr::Error::Invalid)?,)},"
      "_=>::core::result::Result::Err(crate::sdk::xdr::Error::Invalid)?,})",
      // XDR encoding: braces around the unit arm's body only.
      "U::A=>{letsymbol=crate::sdk::xdr::ScSymbol(::core::convert::TryInto::try_into(\"A\")"
      ".map_err(|_|crate::sdk::xdr::Error::Invalid)?);"
      "letval=crate::sdk::xdr::ScVal::Symbol(symbol);"
      "::core::convert::TryInto::try_into((val,)).map_err(|_|crate::sdk::xdr::Error::Invalid)?},"
      "U::V(value0,value1,)=>::core::convert::TryInto::try_into((crate::sdk::xdr::ScSymbol("
      "::core::convert::TryInto::try_into(\"V\").map_err(|_|crate::sdk::xdr::Error::Invalid)?),"
      "value0,value1,)).map_err(|_|crate::sdk::xdr::Error::Invalid)?,})",
      // The prototype comes last, with the item's visibility.
      "pub(crate)enumArbitraryU{A,V(",
  };
  for (const char* piece : pieces) {
    // On a mismatch the whole squeezed output is printed, as the fragment alone would not show
    // what was generated instead.
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin\n" << text;
  }
  // The last occurrence of the arbitrary block is also the first `const _: () =` in the output. So
  // there is exactly one such block, and no copy assertion like the one integer enums get.
  EXPECT_EQ(text.rfind("const_:()={usecrate::sdk::testutils::arbitrary::std;"),
            text.find("const_:()="));
  EXPECT_EQ(text.substr(text.size() - 2), "};");
}

// As with integer enums, the limit of 50 cases belongs to the spec entry and not to the
// conversions, so 51 variants panic only when publishing.
TEST(DeriveEnum, CaseCountBoundsOnlyThePublishedEntry) {
  std::string src = "pub enum Many {";
  for (int i = 0; i < 51; ++i) src += " C" + std::to_string(i) + ",";
  toolkit::TypeItem it = item(src + " }");
  EXPECT_EQ(panic_of([&] { derive(it, false); }), std::nullopt);
  EXPECT_EQ(panic_of([&] { derive(it, true); }),
            "called `Result::unwrap()` on an `Err` value: LengthExceedsMax");
  // Dropping the last variant leaves exactly 50, which must still publish.
  it.variants.pop_back();
  EXPECT_TRUE(byte_string(derive(it, true)).has_value());
}

}  // namespace
}  // namespace quorvan::macros
