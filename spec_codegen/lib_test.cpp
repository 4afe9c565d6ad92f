/*
 * Tests the import from module bytes to printed Rust text. Modules are built in memory and run
 * through generate_from_wasm; trait methods, bad names and the order of kinds are tested on
 * generate_trait and generate_without_file directly, with no module around them. Expected strings
 * follow the token printer's spacing, so a change in the printer changes them too.
 */
#include "spec_codegen/lib.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spec/wasm_testing.hpp"
#include "spec_codegen/trait.hpp"
#include "toolkit/error.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::spec_codegen {
namespace {

using namespace spec::testing;
using xdr::ScSpecType;
using xdr::ScSpecTypeDef;
using Kind = GenerateFromFileError::Kind;

// `text` must fit in N bytes: the result of try_from is dereferenced without a test.
template <uint32_t N>
xdr::StringM<N> str(std::string_view text) {
  return *xdr::StringM<N>::try_from(text);
}

// At most ten inputs fit the VecM bound below. The docs are filled in so that the exact
// comparisons of trait text would show them if they were emitted.
xdr::ScSpecFunctionV0 function(std::string_view name,
                               std::vector<std::pair<std::string_view, ScSpecTypeDef>> inputs,
                               std::optional<ScSpecTypeDef> result) {
  xdr::ScSpecFunctionV0 f;
  f.doc = str<1024>("docs are not emitted");
  f.name = *xdr::ScSymbol::try_from(name);
  std::vector<xdr::ScSpecFunctionInputV0> ins;
  for (auto& [n, t] : inputs) ins.push_back({str<1024>("doc"), str<30>(n), std::move(t)});
  f.inputs = *xdr::VecM<xdr::ScSpecFunctionInputV0, 10>::try_from(std::move(ins));
  std::vector<ScSpecTypeDef> outs;
  if (result) outs.push_back(std::move(*result));
  f.outputs = *xdr::VecM<ScSpecTypeDef, 1>::try_from(std::move(outs));
  return f;
}

// With no fields set, generate_struct takes this for a tuple struct and writes `pub struct S1();`
// for the name S1.
xdr::ScSpecEntry struct_entry(std::string_view name) {
  xdr::ScSpecUdtStructV0 s;
  s.name = str<60>(name);
  return {std::move(s)};
}

std::string text(const toolkit::TokenStream& tokens) { return toolkit::print(tokens); }

// Without a panic the fixed text comes back, so an EXPECT_EQ on the message fails and shows why;
// exceptions of other types pass through.
std::string panic_of(auto&& f) {
  try {
    f();
  } catch (const toolkit::Panic& p) {
    return p.message;
  }
  return "(no panic)";
}

const ScSpecTypeDef kU32 = ScSpecTypeDef::of(ScSpecType::U32);

TEST(ImportTest, DigestIsCheckedFirstAndExactly) {
  const Bytes module = module_with_spec({function_entry("f")});
  const std::string digest = toolkit::sha256_hex(module);
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Bytes not_a_module = {'n', 'o', 'p', 'e'};

  struct Case {
    const char* what;
    // A reference, so that rows can share a module. Rows built from header() and cat() bind
    // temporaries, which live as long as `cases` because the array is brace-initialised; a
    // std::vector<Case> filled from the same list would hold dangling references.
    const Bytes& wasm;
    std::optional<std::string> sha256;
    std::optional<std::string> error;  // none: success
  };
  const std::string not_a_module_digest = toolkit::sha256_hex(not_a_module);
  // The row that pairs the good module's digest with bytes that are no module fails both checks;
  // its digest message shows that the comparison comes before the reading.
  const Case cases[] = {
      {"right digest", module, digest, std::nullopt},
      {"no digest", module, std::nullopt, std::nullopt},
      {"upper case", module, upper, "sha256 does not match, expected: " + digest},
      {"blank before", module, " " + digest, "sha256 does not match, expected: " + digest},
      {"empty digest", module, "", "sha256 does not match, expected: " + digest},
      {"wrong digest, no module", not_a_module, digest,
       "sha256 does not match, expected: " + not_a_module_digest},
      {"right digest, no module", not_a_module, not_a_module_digest,
       "getting contract spec: reading wasm"},
      {"no digest, no module", not_a_module, std::nullopt, "getting contract spec: reading wasm"},
      {"no spec section", header(), std::nullopt, "getting contract spec: contract spec not found"},
      {"spec that does not decode", cat({header(), custom("contractspecv0", {0, 0, 0, 9})}),
       std::nullopt, "getting contract spec: parsing contract spec"},
  };
  for (const Case& c : cases) {
    auto got = generate_from_wasm(c.wasm, "m.wasm", c.sha256);
    if (!c.error) {
      ASSERT_TRUE(got.ok()) << c.what << ": " << to_string(got.error());
      continue;
    }
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_EQ(to_string(got.error()), *c.error) << c.what;
    // Of the two error texts the digest one starts with `sha256`, so the expected kind can be read
    // off the expected message.
    EXPECT_EQ(got.error().kind == Kind::VerifySha256, c.error->starts_with("sha256")) << c.what;
  }
}

TEST(ImportTest, EmptySpecGivesConstantAttributeAndEmptyTrait) {
  // A spec section of zero bytes decodes to a spec without entries, unlike a module without the
  // section, which fails with `contract spec not found`.
  const Bytes module = cat({header(), custom("contractspecv0", {})});
  auto got = generate_from_wasm(module, "../x/m.wasm", std::nullopt);
  ASSERT_TRUE(got.ok());
  // The digest is computed and embedded also when none was given; the file
  // text is kept as written.
  EXPECT_EQ(text(*got),
            "pub const WASM : & [u8] = quorvan_sdk::contractfile !(file = \"../x/m.wasm\" , "
            "sha256 = \"" +
                toolkit::sha256_hex(module) +
                "\") ; "
                "#[quorvan_sdk::contractclient(name = \"Client\")] pub trait Contract {}");
}

TEST(ImportTest, TraitMethods) {
  auto a = function("add", {{"a", kU32}, {"b", ScSpecTypeDef::of(ScSpecType::I64)}}, kU32);
  auto none = function("ping", {}, std::nullopt);
  auto raw = function("r#type", {{"r#in", kU32}}, ScSpecTypeDef::make_udt(str<60>("Point")));
  EXPECT_EQ(text(generate_trait("Contract", {&a, &none, &raw})),
            "pub trait Contract {"
            "fn add(env : quorvan_sdk::Env , a : u32 , b : i64) -> u32 ; "
            "fn ping(env : quorvan_sdk::Env ,) ; "
            "fn r#type(env : quorvan_sdk::Env , r#in : u32) -> Point ;}");
  // A keyword is written as it is; the compiler then rejects it.
  auto kw = function("type", {}, std::nullopt);
  EXPECT_EQ(text(generate_trait("Contract", {&kw})),
            "pub trait Contract {fn type (env : quorvan_sdk::Env ,) ;}");
}

TEST(ImportTest, NamesThatAreNoIdentifiersPanic) {
  auto digit = function("1x", {}, std::nullopt);
  EXPECT_EQ(panic_of([&] { generate_trait("Contract", {&digit}); }),
            "`\"1x\"` is not a valid identifier");
  auto blank = function("f", {{"a b", kU32}}, std::nullopt);
  EXPECT_EQ(panic_of([&] { generate_trait("Contract", {&blank}); }),
            "`\"a b\"` is not a valid identifier");
  auto bad = function("f", {}, std::nullopt);
  // The letter f is one valid byte and 0xFF cannot occur in UTF-8, which gives valid_up_to 1 and
  // error_len 1. The failure arises in the text conversion, before the identifier check that the
  // two cases above reach.
  bad.name = *xdr::ScSymbol::try_from("f\xFF");
  EXPECT_EQ(panic_of([&] { generate_trait("Contract", {&bad}); }),
            "called `Result::unwrap()` on an `Err` value: "
            "Utf8Error(Utf8Error { valid_up_to: 1, error_len: Some(1) })");
}

TEST(ImportTest, KindsInTheirOrderEachInSpecOrder) {
  // The kinds are interleaved on purpose: S1, f1, E, f2, S2 must come out as f1, f2, S1, S2, E.
  spec::Spec spec = {
      struct_entry("S1"),      {function("f1", {}, std::nullopt)},
      enum_entry("E", "A", 1), {function("f2", {}, std::nullopt)},
      struct_entry("S2"),
  };
  std::string got = text(generate_without_file(spec));
  auto at = [&](std::string_view needle) { return got.find(needle); };
  ASSERT_NE(at("fn f1"), std::string::npos) << got;
  EXPECT_LT(at("fn f1"), at("fn f2"));
  EXPECT_LT(at("fn f2"), at("struct S1"));
  EXPECT_LT(at("struct S1"), at("struct S2"));
  EXPECT_LT(at("struct S2"), at("enum E"));
  EXPECT_TRUE(
      got.starts_with("#[quorvan_sdk::contractclient(name = \"Client\")] pub trait Contract"))
      << got;
}

}  // namespace
}  // namespace quorvan::spec_codegen
