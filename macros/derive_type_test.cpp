/*
 * Exercises the spec half of the derivation frame: the name of the spec static, the tokens built
 * around an encoded entry, the capacity bounds and the mapping of member types. Most tests parse a
 * struct from source text, run it through the struct derivation and look at the panic message or
 * at the entry read back from the output. The token, name and member-type helpers are also called
 * directly. Pairs of runs with `spec` on and off show that the bounds matter for exported types
 * alone.
 */
#include "macros/derive_type.hpp"

#include <gtest/gtest.h>

#include "macros/type_test_support.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::macros {
namespace {

using namespace type_test;

constexpr const char* kLengthPanic =
    "called `Result::unwrap()` on an `Err` value: LengthExceedsMax";

// Holds for items with named fields only, since it passes `it.fields.fields` straight to the
// struct derivation.
toolkit::TokenStream derive(const toolkit::TypeItem& it, bool spec,
                            const std::optional<std::string>& lib = std::nullopt) {
  return derive_type_struct(crate_path(), it.vis, it.ident, it.attrs, it.fields.fields, spec, lib);
}

TEST(SpecStaticName, FullUnicodeUpperCase) {
  // The sharp s literal is split before its `e` because a hex escape takes every hex digit that
  // follows: unsplit, `\x9fe` would be one escape too large for a char.
  const std::pair<const char*, const char*> cases[] = {
      {"Config", "__SPEC_XDR_TYPE_CONFIG"},
      {"my_type9", "__SPEC_XDR_TYPE_MY_TYPE9"},
      // One letter becoming two, and letters beyond ASCII.
      {"Stra\xc3\x9f"
       "e",
       "__SPEC_XDR_TYPE_STRASSE"},
      {"\xef\xac\x81x", "__SPEC_XDR_TYPE_FIX"},
      {"\xc3\xa9t\xc3\xa9", "__SPEC_XDR_TYPE_\xc3\x89T\xc3\x89"},
      {"r#match", "__SPEC_XDR_TYPE_R#MATCH"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(spec_static_name(name), expected);
}

TEST(SpecTokens, StaticAndConstFunctionOfTheSameLength) {
  // Only the identifier of this item is used; the four bytes are arbitrary and need not decode as
  // an entry. Their count must appear as `4usize` in both the static and the function.
  auto it = item("pub struct Config { a: u32 }");
  std::vector<std::uint8_t> bytes = {0, 1, 'a', 0xff};
  auto out = spec_tokens(it.ident, bytes);
  EXPECT_EQ(squeeze(out),
            squeeze("#[allow(missing_docs)]"
                    "#[cfg_attr(target_family = \"wasm\", link_section = \"contractspecv0\")]"
                    "pub static __SPEC_XDR_TYPE_CONFIG: [u8; 4usize] = Config::spec_xdr();"
                    "impl Config { #[allow(missing_docs)] pub const fn spec_xdr() -> [u8; 4usize] {"
                    " *b\"\\x00\\x01a\\xff\" } }"));
  // The explicit length 4 is needed because the bytes start with a NUL, at which a plain C string
  // would end.
  EXPECT_EQ(byte_string(out), std::string("\0\1a\xff", 4));
  // The type's name keeps its own span; everything else is the call site's.
  for (const auto& t : out) {
    // Both uses of the name, in the initialiser and after `impl`, are top-level trees, so the loop
    // need not descend into groups.
    if (t.is_ident("Config")) {
      EXPECT_EQ(t.span, it.ident->span);
    }
  }
}

TEST(SpecTokens, NamesThatAreNoIdentifierPanic) {
  auto it = item("pub struct r#match { a: u32 }");
  // The `r#` is kept and upper-cased with the rest, and `#` cannot stand in an identifier.
  EXPECT_EQ(panic_of([&] { derive(it, true); }),
            "`\"__SPEC_XDR_TYPE_R#MATCH\"` is not a valid identifier");
  // Unexported, the static is never named.
  EXPECT_EQ(panic_of([&] { derive(it, false); }), std::nullopt);
  // A non-ASCII name upper-cases to an identifier.
  EXPECT_EQ(panic_of([&] { derive(item("pub struct \xc3\xa9t\xc3\xa9 {}"), true); }), std::nullopt);
}

// Distinct names and a trailing comma each: `fields(2)` gives `f0: u32,f1: u32,`.
std::string fields(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "f" + std::to_string(i) + ": u32,";
  return s;
}

TEST(SpecEntry, CapacitiesPanicOnlyWhenExported) {
  const std::string name60(60, 'N'), name61(61, 'N');
  const std::string lib80(80, 'l'), lib81(81, 'l');
  struct Case {
    std::string source;
    std::optional<std::string> lib;
    bool panics;
  };
  // Each bound is tried at its limit and one past it: 60 and 61 bytes of name, 80 and 81 of lib,
  // 40 and 41 fields.
  const Case cases[] = {
      {"struct " + name60 + " {}", lib80, false},
      {"struct S {" + fields(40) + "}", std::nullopt, false},
      {"struct " + name61 + " {}", std::nullopt, true},
      {"struct S {}", lib81, true},
      {"struct S {" + fields(41) + "}", std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto it = item(c.source);
    EXPECT_EQ(panic_of([&] { derive(it, true, c.lib); }),
              c.panics ? std::optional<std::string>(kLengthPanic) : std::nullopt)
        << c.source;
    // The same source and lib must pass unexported, as no record is built then.
    EXPECT_EQ(panic_of([&] { derive(it, false, c.lib); }), std::nullopt) << c.source;
  }
}

// `nested_option(2)` gives `Option<Option<u32>>`; depth 0 gives plain `u32`.
std::string nested_option(int depth) {
  std::string t = "u32";
  for (int i = 0; i < depth; ++i) t = "Option<" + t + ">";
  return t;
}

TEST(SpecEntry, ChecksRunInTheOrderLibNameMembersEncoding) {
  // Nested deeper than the encoder's depth budget: the encoder's own error.
  const std::string deep = "{ a: " + nested_option(300) + " }";
  EXPECT_EQ(panic_of([&] { derive(item("struct S " + deep), true); }),
            "called `Result::unwrap()` on an `Err` value: DepthLimitExceeded");
  // Any capacity failure comes first.
  EXPECT_EQ(panic_of([&] { derive(item("struct " + std::string(61, 'N') + deep), true); }),
            kLengthPanic);
  // Lib and name failures share one message, so these two cases set a capacity failure apart from
  // the encoder's, not one capacity from another.
  EXPECT_EQ(panic_of([&] { derive(item("struct S " + deep), true, std::string(81, 'l')); }),
            kLengthPanic);
  EXPECT_EQ(panic_of([&] { derive(item("struct S " + deep), false); }), std::nullopt);
}

TEST(SpecEntry, RecordsDocLibAndName) {
  auto it = item("/// A point.\n/// Two lines.\n#[derive(Clone)] pub struct Point {}");
  auto entry = spec_entry(derive(it, true, "geometry"));
  ASSERT_TRUE(entry);
  // The field list stays empty to match `Point {}`. The whole record is compared, so
  // `#[derive(Clone)]` must leave no trace in the doc.
  xdr::ScSpecUdtStructV0 expected;
  expected.doc = doc("A point.\nTwo lines.");
  expected.lib = lib("geometry");
  expected.name = name60("Point");
  EXPECT_EQ(*entry, xdr::ScSpecEntry{expected});
  // Without a lib argument, an empty lib.
  entry = spec_entry(derive(item("pub struct Point {}"), true));
  ASSERT_TRUE(entry);
  EXPECT_TRUE(std::get<xdr::ScSpecUdtStructV0>(entry->value).lib.empty());
}

TEST(MapMemberType, RejectedTypesAppendTheMappersErrorAndAPlaceholder) {
  auto it = item("struct S { a: Vec<u32>, b: &str }");
  toolkit::Errors errors;
  EXPECT_EQ(map_member_type(it.fields.fields[0].ty, errors),
            xdr::ScSpecTypeDef::make_vec(xdr::ScSpecTypeDef(xdr::ScSpecTypeDef::U32{})));
  // A supported type leaves the list untouched, so the single error counted below comes from
  // `&str`.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(map_member_type(it.fields.fields[1].ty, errors), xdr::ScSpecTypeDef());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "unsupported type");
  EXPECT_EQ(errors[0].start, it.fields.fields[1].ty.first());
}

}  // namespace
}  // namespace quorvan::macros
