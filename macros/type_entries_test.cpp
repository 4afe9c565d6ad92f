/*
 * Expands `contracttype` and `contracterror` on source text and checks the resulting tokens.
 * Arguments and item are lexed with span ids, run through the entry that the macro kind selects,
 * and the output is split into the repeated item and what was derived. The derived part is then
 * searched for code fragments, decoded as a spec entry, or read as a list of compile errors with
 * their spans. Failures in the arguments or in parsing are checked on the unsplit output, because
 * no item precedes them.
 */
#include <gtest/gtest.h>

#include "macros/entries.hpp"
#include "macros/type_test_support.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::macros {
namespace {

using namespace type_test;
using toolkit::TokenStream;

// Both inputs go through lex_with_ids, so a test that lexes the same text again can compare spans
// with those in the output.
TokenStream expand(Macro m, std::string_view args, std::string_view item_source) {
  Invocation inv;
  inv.macro = m;
  inv.args = toolkit::test_support::lex_with_ids(args);
  inv.item = toolkit::test_support::lex_with_ids(item_source);
  return m == Macro::contracttype ? expand_contracttype(inv) : expand_contracterror(inv);
}

TokenStream contracttype(std::string_view item_source, std::string_view args = "") {
  return expand(Macro::contracttype, args, item_source);
}

// The output after the re-emitted item, which must come first.
TokenStream after_item(const TokenStream& out, std::string_view item_source) {
  // Lexing the source a second time must give the same ids as in expand; the span comparison below
  // rests on that.
  TokenStream item_tokens = toolkit::test_support::lex_with_ids(item_source);
  EXPECT_GE(out.size(), item_tokens.size());
  // EXPECT_GE does not stop the function, so this return keeps the iterator arithmetic below from
  // running past the end of a short output.
  if (out.size() < item_tokens.size()) return {};
  TokenStream head(out.begin(), out.begin() + item_tokens.size());
  EXPECT_EQ(toolkit::print(head), toolkit::print(item_tokens));
  // Equal text is not enough: the tokens must keep their input spans, so that compiler messages
  // about the item point at the user's source. Only top-level tokens are compared here; the
  // contents of groups are covered by the printed text.
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(head[i].span, item_tokens[i].span);
  return TokenStream(out.begin() + item_tokens.size(), out.end());
}

TEST(ContractType, SpecFlagFromExportElseFromPlainPub) {
  struct Case {
    const char* args;
    const char* vis;
    bool exported;
  };
  // The rows without arguments show that restricted forms such as `pub(crate)` count as
  // unpublished. The rows with `export` set it against the visibility in both directions, and show
  // that a bare `export` and the string "true" both mean true.
  const Case cases[] = {
      {"", "pub", true},
      {"", "", false},
      {"", "pub(crate)", false},
      {"", "pub(super)", false},
      {"", "pub(self)", false},
      {"", "pub(in crate::a)", false},
      {"export = true", "", true},
      {"export", "pub(crate)", true},
      {"export = \"true\"", "", true},
      {"export = false", "pub", false},
  };
  // Each body starts with a space so that it can be joined to any visibility, the empty one
  // included: "pub" and " struct S(u32);" give "pub struct S(u32);".
  const std::pair<Macro, const char*> shapes[] = {
      {Macro::contracttype, " struct S { a: u32 }"},
      {Macro::contracttype, " struct S(u32);"},
      {Macro::contracterror, " enum S { A = 1 }"},
  };
  for (const auto& c : cases) {
    for (const auto& [m, body] : shapes) {
      std::string source = std::string(c.vis) + body;
      auto out = after_item(expand(m, c.args, source), source);
      EXPECT_EQ(holds(out, "pub static __SPEC_XDR_TYPE_S"), c.exported)
          << "#[" << macro_name(m) << "(" << c.args << ")] " << source;
      // Checked in every row: the flag governs the spec static alone, and the implementations for
      // S are emitted even when nothing is published.
      EXPECT_TRUE(holds(out, "for S")) << source;
    }
  }
}

// The bracket form decides, not the number of fields: `{}` gives the map code and `()` the vector
// code, though both structs are empty. Without brackets the struct is a unit struct and is
// refused.
TEST(ContractType, StructsByFieldForm) {
  EXPECT_TRUE(
      holds(after_item(contracttype("pub struct S {}"), "pub struct S {}"), "let map: MapObject"));
  EXPECT_TRUE(
      holds(after_item(contracttype("pub struct S();"), "pub struct S();"), "let vec: VecObject"));
  auto out =
      after_item(contracttype("#[derive(Clone)] pub struct U;"), "#[derive(Clone)] pub struct U;");
  EXPECT_EQ(errors_of(out),
            (std::vector<EmittedError>{{"unit structs are not supported as contract types",
                                        toolkit::kCallSite, toolkit::kCallSite}}));
}

// The path may be a string or bare tokens, and a leading `::` appears in the output only if it was
// written. The first argument list also ends in a comma, which must be accepted.
TEST(ContractType, CrateAndLibArgumentsReachTheDerivation) {
  const char* source = "pub struct S { a: u32 }";
  auto out =
      after_item(contracttype(source, "crate_path = \"::my::sdk\", lib = \"mylib\","), source);
  EXPECT_TRUE(holds(out, "impl ::my::sdk::TryFromVal<::my::sdk::Env, ::my::sdk::Val> for S"));
  auto entry = spec_entry(out);
  ASSERT_TRUE(entry);
  // The library name is read from the decoded entry, as it sits inside the encoded bytes and not
  // in the printed code.
  EXPECT_EQ(std::get<xdr::ScSpecUdtStructV0>(entry->value).lib, lib("mylib"));
  out = after_item(contracttype(source, "crate_path = my::sdk"), source);
  EXPECT_TRUE(holds(out, "impl my::sdk::TryFromVal<my::sdk::Env, my::sdk::Val> for S"));
}

// The kind of the decoded entry tells which derivation ran: a union for variants without numbers,
// an enum or error enum for numbered ones.
TEST(ContractType, EnumsByTheirDiscriminants) {
  struct Case {
    Macro m;
    const char* source;
    xdr::ScSpecEntryKind kind;
  };
  const Case cases[] = {
      {Macro::contracttype, "pub enum E { A, B(u32) }", xdr::ScSpecEntryKind::UdtUnionV0},
      {Macro::contracttype, "pub enum E { A = 1, B = 2 }", xdr::ScSpecEntryKind::UdtEnumV0},
      {Macro::contracterror, "pub enum E { A = 1, B = 2 }", xdr::ScSpecEntryKind::UdtErrorEnumV0},
      // No variants at all: all of them (none) lack a discriminant, and all have one.
      {Macro::contracterror, "pub enum E {}", xdr::ScSpecEntryKind::UdtErrorEnumV0},
  };
  for (const auto& c : cases) {
    auto entry = spec_entry(after_item(expand(c.m, "", c.source), c.source));
    ASSERT_TRUE(entry) << c.source;
    EXPECT_EQ(entry->discriminant(), c.kind) << c.source;
  }
  // The derivations' own checks: an enum without variants is a union without cases, and
  // discriminants that are no integer literals are the integer derivation's to report.
  auto errors = errors_of(after_item(contracttype("pub enum E {}"), "pub enum E {}"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "enum E must have variants");
  const char* source = "pub enum E { A = X, B = 1 + 1 }";
  errors = errors_of(after_item(contracttype(source), source));
  // Both variants are reported, so the integer derivation does not stop at its first bad
  // discriminant.
  ASSERT_EQ(errors.size(), 2u);
  // rfind with position 0 can match only at the start, which makes this a prefix test; the rest of
  // the message is left open.
  EXPECT_EQ(errors[0].message.rfind("unsupported discriminant value on enum variant", 0), 0u);
}

// One of three variants has a number, so neither macro accepts the enum. The error must span the
// item from its first token to its last, and the source starts with a doc comment and an attribute
// so that a span starting at `pub` or `enum` would fail.
TEST(ContractType, MixedDiscriminantsAtTheWholeItem) {
  const char* source = "/// E.\n#[derive(Copy)] pub enum E { A = 1, B, C }";
  auto it = item(source);
  auto errors = errors_of(after_item(contracttype(source), source));
  EXPECT_EQ(errors, (std::vector<EmittedError>{
                        {"enums are supported as contract types only when all variants have an "
                         "explicit integer literal, or when all variants are unit or single field",
                         it.first(), it.last()}}));
  errors = errors_of(after_item(expand(Macro::contracterror, "", source), source));
  EXPECT_EQ(errors, (std::vector<EmittedError>{
                        {"enums are supported as contract errors only when all variants have an "
                         "explicit integer literal",
                         it.first(), it.last()}}));
}

// The start and end of each error are the same keyword span, even behind an attribute. `struct S;`
// under `contracterror` gets the struct message and not the unit struct one, because that entry
// refuses structs before looking at their fields.
TEST(ContractType, KeywordErrors) {
  struct Case {
    Macro m;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {Macro::contracttype, "pub union U { a: u32 }", "unions are unsupported as contract types"},
      {Macro::contracterror, "pub union U { a: u32 }", "unions are unsupported as contract errors"},
      {Macro::contracterror, "pub struct S { a: u32 }",
       "structs are unsupported as contract errors"},
      {Macro::contracterror, "#[derive(Copy)] pub struct S(u32);",
       "structs are unsupported as contract errors"},
      {Macro::contracterror, "struct S;", "structs are unsupported as contract errors"},
  };
  for (const auto& c : cases) {
    auto it = item(c.source);
    EXPECT_EQ(errors_of(after_item(expand(c.m, "", c.source), c.source)),
              (std::vector<EmittedError>{{c.message, it.keyword->span, it.keyword->span}}))
        << c.source;
  }
}

// after_item is not used, since the item must be absent. errors_of returns an empty list if the
// output holds anything besides errors, so a nonzero count also proves that no item was emitted.
// The two bad arguments are reported together.
TEST(ContractType, ArgumentAndParseErrorsDropTheItem) {
  auto out = contracttype("pub struct S { a: u32 }", "lib = 3, nme = 1");
  auto errors = errors_of(out);
  ASSERT_EQ(errors.size(), 2u) << toolkit::print(out);
  // An item that does not parse: its error alone.
  out = contracttype("pub struct S { a: u32 } trailing");
  EXPECT_EQ(errors_of(out).size(), 1u);
  out = contracttype("pub fn f() {}");
  EXPECT_EQ(errors_of(out).size(), 1u);
}

// The item parses, so it is kept, and the fault in field `a` comes after it. As errors_of accepts
// nothing but errors, a count of one also shows that no partial implementation was emitted for the
// good field `b`.
TEST(ContractType, DerivationErrorsFollowTheItem) {
  const char* source = "pub struct S { a: &str, b: u32 }";
  auto errors = errors_of(after_item(contracttype(source), source));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "unsupported type");
}

}  // namespace
}  // namespace quorvan::macros
