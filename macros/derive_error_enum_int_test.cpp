/*
 * Runs the error enum derive on small pieces of Rust source and checks its compile errors, its
 * spec entry and its conversion tokens. A test parses an item and passes it through `derive`; it
 * then compares the errors with the source text they point at, or reads the spec entry back from
 * the output and searches the squeezed text. Squeezed text has no blanks, so the expected pieces
 * are written like `letdiscriminant=`.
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

// The defaults give the conversions alone, with `quorvan_sdk` as crate path. Passing another path,
// such as `::my::sdk`, shows that the generated code takes its path from the caller.
TokenStream derive(const toolkit::TypeItem& it, bool spec = false,
                   const std::optional<std::string>& lib = std::nullopt,
                   std::string_view crate = "quorvan_sdk") {
  return derive_type_error_enum_int(crate_path(crate), it.ident, it.attrs, it.variants, spec, lib);
}

// Four variants give three errors: `A = 1` is fine, 4294967296 is one more than the largest u32,
// the long name has 61 letters where 60 are allowed, and `2 * 2` is an expression instead of a
// plain integer.
TEST(DeriveErrorEnumInt, ErrorsOfAllVariantsAndNothingElse) {
  const std::string n61(61, 'L');
  const std::string source = "pub enum E { A = 1, B = 4294967296, " + n61 + " = 3, D = 2 * 2 }";
  toolkit::TypeItem it = item(source);
  // The errors must not depend on whether a spec entry is wanted, and the vector comparison also
  // fixes their order to that of the variants.
  for (bool spec : {false, true}) {
    EXPECT_EQ(shown_errors(derive(it, spec), source),
              (std::vector<ShownError>{
                  {"unsupported discriminant value on enum variant, must be parseable as u32",
                   "4294967296", "4294967296"},
                  {"enum variant name is too long: 61, max is 60", n61, n61},
                  {"unsupported discriminant value on enum variant", "2", "2"}}));
  }
}

TEST(DeriveErrorEnumInt, PublishedEntryAndTokens) {
  toolkit::TypeItem it =
      item("/// Failures.\npub enum E {\n  /// Too low.\n  Low = 1,\n  High = 2,\n}");
  TokenStream out = derive(it, true, std::nullopt, "::my::sdk");
  using Case = xdr::ScSpecUdtErrorEnumCaseV0;
  xdr::ScSpecUdtErrorEnumV0 want;
  // The text of a `///` comment starts with a blank, which the published doc leaves out. `High`
  // has no comment and gets an empty doc.
  want.doc = sm<1024>("Failures.");
  want.lib = sm<80>("");
  want.name = sm<60>("E");
  want.cases = vm<Case, 50>(
      {Case{sm<1024>("Too low."), sm<60>("Low"), 1}, Case{sm<1024>(""), sm<60>("High"), 2}});
  EXPECT_TRUE(spec_entry(out) == xdr::ScSpecEntry{want});

  std::string text = squeeze(out);
  const std::string C = "::my::sdk";
  const std::string pieces[] = {
      "const_:()={fnassert_copy(v:E)->impl::core::marker::Copy{v}};impl::core::convert::TryFrom<" + C + "::Error>forE{",
      "iferror.is_type(" + C +
          "::xdr::ScErrorType::Contract){letdiscriminant=error.get_code();"
          "::core::result::Result::Ok(matchdiscriminant{1u32=>Self::Low,2u32=>Self::High,_=>return::core::result::Result::Err(error),})}"
          "else{::core::result::Result::Err(error)}",
      "<_as::core::convert::TryFrom<" + C + "::Error>>::try_from(*error)",
      "matchval{E::Low=>" + C + "::Error::from_contract_error(1u32),E::High=>" + C +
          "::Error::from_contract_error(2u32),}",
      "<_as::core::convert::From<E>>::from(*val)",
      "matcherror{" + C + "::InvokeError::Abort=>::core::result::Result::Err(error)," + C +
          "::InvokeError::Contract(code)=>::core::result::Result::Ok(matchcode{1u32=>Self::Low,2u32=>Self::High,"
          "_=>return::core::result::Result::Err(error),}),}",
      "matchval{E::Low=>" + C + "::InvokeError::Contract(1u32),E::High=>" + C +
          "::InvokeError::Contract(2u32),}",
      "leterror:" + C + "::Error=val.try_into_val(env)?;::core::convert::TryInto::try_into(error).map_err(|_|" + C +
          "::ConversionError)",
  };
  // Each piece is looked up separately, so the order of the impls is left open except for the last
  // one.
  for (const std::string& piece : pieces) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin\n" << text;
  }
  // It ends with the host encoding: no XDR conversion, no prototype.
  const std::string tail = "leterror:" + C + "::Error=val.into();::core::result::Result::Ok(error.into())}}";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.find("ScVal"), std::string::npos);
  EXPECT_EQ(text.find("Arbitrary"), std::string::npos);
}

// Without variants the repeated arms vanish. The match on the integer code still needs its
// wildcard to be exhaustive, while `match val {}` is valid Rust for an enum that has no values.
TEST(DeriveErrorEnumInt, EmptyEnum) {
  toolkit::TypeItem it = item("pub enum E {}");
  TokenStream out = derive(it, true);
  xdr::ScSpecUdtErrorEnumV0 want;
  want.name = sm<60>("E");
  EXPECT_TRUE(spec_entry(out) == xdr::ScSpecEntry{want});
  std::string text = squeeze(out);
  EXPECT_NE(text.find("::core::result::Result::Ok(matchdiscriminant{_=>return::core::result::Result::Err(error),})"), std::string::npos);
  EXPECT_NE(text.find("fnfrom(val:E)->quorvan_sdk::Error{matchval{}}"), std::string::npos);
  EXPECT_NE(text.find("fnfrom(val:E)->quorvan_sdk::InvokeError{matchval{}}"), std::string::npos);
}

}  // namespace
}  // namespace quorvan::macros
