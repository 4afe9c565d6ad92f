#include "macros/derive_spec_fn.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/fns_testing.hpp"
#include "toolkit/literal.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::macros {
namespace {

using namespace fns_testing;
using xdr::ScSpecType;
using xdr::ScSpecTypeDef;

// The spec tokens of the first function of `item` on the type `Counter`.
toolkit::Result<TokenStream> spec_of(const TokenStream& item, bool export_ = true) {
  HasFnsItem parsed_item = parsed(item);
  std::vector<Fn> fns = parsed_item.fns();
  EXPECT_FALSE(fns.empty());
  // An empty stream counts as success here, but the expectation above has already failed the test;
  // front() on an empty vector would be undefined.
  if (fns.empty()) return TokenStream{};
  const Fn& f = fns.front();
  return derive_fn_spec(tokens("Counter"), f.ident(), f.attrs(), f.inputs(), f.declared_output(),
                        export_);
}

// The byte-string literal of the output (the constant function's body).
std::string spec_bytes(const TokenStream& ts) {
  // Searches depth first in token order. The literal stands in the braces of the constant
  // function, which stand in the braces of the impl, so the search has to go down into groups.
  for (const TokenTree& t : ts) {
    if (t.is_literal() && t.form == toolkit::LiteralForm::ByteStr) return t.value;
    if (t.is_group()) {
      std::string inner = spec_bytes(t.stream());
      // An empty result means that the group held no byte string, and the search goes on with the
      // tokens after it.
      if (!inner.empty()) return inner;
    }
  }
  return "";
}

xdr::ScSpecFunctionV0 decoded(const TokenStream& ts) {
  std::string bytes = spec_bytes(ts);
  auto entry =
      xdr::testing::decode<xdr::ScSpecEntry>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_TRUE(entry.ok());
  // Leaves with a default entry after a failed decode, since the lines below read the decoded
  // value.
  if (!entry.ok()) return {};
  EXPECT_EQ(entry->discriminant(), xdr::ScSpecEntryKind::FunctionV0);
  // The expectation above does not stop on another kind of entry; std::get would then throw.
  return std::get<xdr::ScSpecFunctionV0>(entry->value);
}

ScSpecTypeDef of(ScSpecType k) { return ScSpecTypeDef::of(k); }
ScSpecTypeDef udt(std::string_view name) {
  // The bounded string is dereferenced unchecked, so names used in the tests must fit into 60
  // bytes.
  return ScSpecTypeDef::make_udt(*xdr::StringM<60>::try_from(name));
}

// A parameter as the cases write it; the name stays a plain string until `function` moves it into
// the bounded type.
struct Input {
  std::string name;
  ScSpecTypeDef type;
};

// Builds the expected entry. Each bounded conversion is dereferenced unchecked, so a case must
// keep to the limits named here: 1024 for the doc, 30 for a parameter name, ten inputs and one
// output.
xdr::ScSpecFunctionV0 function(std::string_view doc, std::string_view name,
                               std::vector<Input> inputs, std::vector<ScSpecTypeDef> outputs) {
  std::vector<xdr::ScSpecFunctionInputV0> in;
  for (Input& i : inputs)
    in.push_back({{}, *xdr::StringM<30>::try_from(std::string_view(i.name)), i.type});
  return {*xdr::StringM<1024>::try_from(doc), *xdr::ScSymbol::try_from(name),
          *xdr::VecM<xdr::ScSpecFunctionInputV0, 10>::try_from(std::move(in)),
          *xdr::VecM<ScSpecTypeDef, 1>::try_from(std::move(outputs))};
}

// Both ends are included: from 1 to 3 with prefix `p` gives `p1: u32, p2: u32, p3: u32, `. The
// comma at the end is allowed in a Rust parameter list.
std::string params(std::string_view prefix, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += std::string(prefix) + std::to_string(i) + ": u32, ";
  return out;
}

TEST(EnvParam, FirstParameterOfTypeEnvAfterAtMostOneReference) {
  struct Case {
    const char* sig;
    EnvParam want;
  };
  // `&&Env` and `(Env)` give None because what is left after one reference is no path;
  // `Environment` and a leading `u32` because the last segment differs; the receiver and the empty
  // list before any type is looked at.
  const Case cases[] = {
      {"fn f(env: Env, v: u32);", EnvParam::Value},
      {"fn f(env: &Env);", EnvParam::Ref},
      {"fn f(e: &'a Env);", EnvParam::Ref},
      {"fn f(e: &mut quorvan_sdk::Env);", EnvParam::RefMut},
      {"fn f(_: ::my::own::Env<T>);", EnvParam::Value},
      {"fn f(e: &&Env);", EnvParam::None},
      {"fn f(e: (Env));", EnvParam::None},
      {"fn f(e: Environment);", EnvParam::None},
      {"fn f(v: u32, env: Env);", EnvParam::None},
      {"fn f(&self, env: Env);", EnvParam::None},
      {"fn f();", EnvParam::None},
  };
  for (const Case& c : cases) {
    // The signatures have no body, which Rust allows in a trait but not in an impl block.
    TokenStream ts = tokens(std::string("trait T { ") + c.sig + " }");
    HasFnsItem item = parsed(ts);
    EXPECT_EQ(env_param(item.fns().front().inputs()), c.want) << c.sig;
  }
}

TEST(DeriveFnSpec, WorkedExampleTokensAndBytes) {
  const std::vector<uint8_t> want = xdr::testing::hex(
      "00000000 00000000 00000009 696E6372 656D656E 74000000 00000001"
      "00000000 00000005 76616C75 65000000 00000004 00000001 00000004");
  ASSERT_EQ(want.size(), 56u);
  for (const char* env : {"env: Env", "env: &Env", "e: &mut quorvan_sdk::Env"}) {
    TokenStream item = tokens(std::string("impl Counter { pub fn increment(") + env +
                              ", value: u32) -> u32 { value } }");
    auto out = spec_of(item);
    ASSERT_TRUE(out.ok()) << env;
    std::string bytes = spec_bytes(*out);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), want) << env;
    std::string lit = toolkit::quote_byte_string(bytes);
    EXPECT_EQ(compact(*out),
              "#[doc(hidden)]#[allow(non_snake_case)]#[allow(non_upper_case_globals)]"
              "#[cfg_attr(target_family=\"wasm\",link_section=\"contractspecv0\")]"
              "pubstatic__SPEC_XDR_FN_INCREMENT:[u8;56usize]=Counter::spec_xdr_increment();"
              "implCounter{#[allow(non_snake_case)]#[allow(missing_docs)]"
              "pubconstfnspec_xdr_increment()->[u8;56usize]{*" +
                  lit + "}}")
        << env;
  }
}

TEST(DeriveFnSpec, EncodesTheEntry) {
  const ScSpecTypeDef u32 = of(ScSpecType::U32);
  // An item and the entry that must come back after encoding and decoding.
  struct Case {
    std::string item;
    xdr::ScSpecFunctionV0 want;
  };
  // In the first case the blank after `///` and those at the end of `World` are dropped, while the
  // empty `///` keeps its line, which gives `Hello\n\nWorld`. The `#[inline]` adds nothing to the
  // doc. In the last case eleven parameters are written, but the environment is left out and the
  // ten others just fit.
  const std::vector<Case> cases = {
      {"impl C { /// Hello\n///\n/// World  \n#[inline] pub fn f(env: &Env) {} }",
       function("Hello\n\nWorld", "f", {}, {})},
      {"impl C { pub fn f(e: &mut quorvan_sdk::Env, a: Address, b: Vec<i64>) -> "
       "Result<Map<u32, bool>, Error> {} }",
       function(
           "", "f",
           {{"a", of(ScSpecType::Address)}, {"b", ScSpecTypeDef::make_vec(of(ScSpecType::I64))}},
           {ScSpecTypeDef::make_result(ScSpecTypeDef::make_map(u32, of(ScSpecType::Bool)),
                                       of(ScSpecType::Error))})},
      // An environment in a later place is an ordinary parameter.
      {"impl C { pub fn f(value: u32, env: Env) {} }",
       function("", "f", {{"value", u32}, {"env", udt("Env")}}, {})},
      // Plain names with `mut` or `ref`, and raw names, keep their text.
      {"impl C { pub fn f(mut x: u32, ref y: u32, r#type: u32) {} }",
       function("", "f", {{"x", u32}, {"y", u32}, {"r#type", u32}}, {})},
      // Hash is admitted in the result, and in the first parameter of `__check_auth`.
      {"impl C { pub fn __check_auth(env: Env, payload: Hash<32>, sigs: Vec<u32>) -> Hash<16> {} }",
       function(
           "", "__check_auth",
           {{"payload", ScSpecTypeDef::make_bytes_n(32)}, {"sigs", ScSpecTypeDef::make_vec(u32)}},
           {ScSpecTypeDef::make_bytes_n(16)})},
      {"impl C { pub fn __check_auth(payload: Hash<32>) {} }",
       function("", "__check_auth", {{"payload", ScSpecTypeDef::make_bytes_n(32)}}, {})},
      // The bounds: a 30-byte parameter name, a 32-byte function name, ten parameters.
      {"impl C { pub fn " + std::string(32, 'f') + "(env: Env, " + std::string(30, 'p') +
           ": u32) {} }",
       function("", std::string(32, 'f'), {{std::string(30, 'p'), u32}}, {})},
      {"impl C { pub fn f(env: Env, " + params("p", 1, 10) + ") {} }", function("", "f",
                                                                                {{"p1", u32},
                                                                                 {"p2", u32},
                                                                                 {"p3", u32},
                                                                                 {"p4", u32},
                                                                                 {"p5", u32},
                                                                                 {"p6", u32},
                                                                                 {"p7", u32},
                                                                                 {"p8", u32},
                                                                                 {"p9", u32},
                                                                                 {"p10", u32}},
                                                                                {})},
  };
  for (const Case& c : cases) {
    auto out = spec_of(tokens(c.item));
    // The streamed text is evaluated only when the assertion fails, so errors() is read only from
    // a failed result.
    ASSERT_TRUE(out.ok()) << c.item << ": " << out.errors().front().message;
    EXPECT_TRUE(decoded(*out) == c.want) << c.item;
  }
}

TEST(DeriveFnSpec, GathersEveryErrorOfTheFunctionInOrder) {
  const std::string kHash =
      "Hash<N> can only be used in contexts where there is a guarantee that the hash has been "
      "sourced from a secure cryptographic hash function";
  // One byte over the limit for function names, so a function called this adds the name error to
  // whatever else its case provokes.
  const std::string kLongName(33, 'n');
  // An expected error, given by the tokens where its span begins and ends. The numbers say which
  // occurrence of that token in the whole item is meant, counted from 0.
  struct Want {
    std::string message;
    std::string first;
    int first_n;
    std::string last;
    int last_n;
  };
  struct Case {
    std::string item;
    std::vector<Want> want;
  };
  // A group counts as one token found by its opening bracket: in `f((a, b): (u32, &u32))` the
  // parameter list is `(` 0, the pattern `(` 1 and the tuple type `(` 2. The `>` of `->` is
  // counted as well, so the bracket that closes `Vec<'a, u32>` in a result is `>` 1. With the
  // environment and `p1` to `p11`, the eleventh parameter as written is `p10`, whose type is the
  // tenth `u32`, number 9.
  const std::vector<Case> cases = {
      {"impl C { pub fn f(&self, x: u32) {} }",
       {{"self argument not supported", "&", 0, "self", 0}}},
      {"impl C { pub fn f(env: Env, _: u32) {} }", {{"argument not supported", "_", 0, "u32", 0}}},
      {"impl C { pub fn f((a, b): (u32, &u32)) {} }",
       {{"argument not supported", "(", 1, "(", 2}, {"unsupported type", "&", 0, "u32", 1}}},
      // A type that fails hides the length of the name.
      {"impl C { pub fn f(" + std::string(40, 'p') + ": &u32) {} }",
       {{"unsupported type", "&", 0, "u32", 0}}},
      {"impl C { pub fn f(" + std::string(31, 'p') + ": u32) {} }",
       {{"argument name too long, max length 30 characters", std::string(31, 'p'), 0, "u32", 0}}},
      {"impl C { pub fn " + kLongName + "() {} }",
       {{"contract function name is too long: 33, max is 32", kLongName, 0, kLongName, 0}}},
      {"impl C { pub fn f() -> Vec<'a, u32> {} }",
       {{"incorrect number of generic arguments, expect one for Vec<T>", "Vec", 0, ">", 1}}},
      // Eleven parameters after the environment: the error stands on the eleventh as written.
      {"impl C { pub fn f(env: Env, " + params("p", 1, 11) + ") {} }",
       {{"contract function has too many parameters, max count 10 parameters", "p10", 0, "u32",
         9}}},
      {"impl C { pub fn f(" + params("p", 1, 11) + ") {} }",
       {{"contract function has too many parameters, max count 10 parameters", "p11", 0, "u32",
         10}}},
      // Parameters in order (pattern before type), then the result, the name, the count.
      {"impl C { pub fn " + kLongName + "(&self, _: Hash<32>, " + params("p", 1, 9) +
           ") -> Option<u32, u32> {} }",
       {{"self argument not supported", "&", 0, "self", 0},
        {"argument not supported", "_", 0, ">", 0},
        {kHash, "Hash", 0, ">", 0},
        {"incorrect number of generic arguments, expect one for Option<T>", "Option", 0, ">", 2},
        {"contract function name is too long: 33, max is 32", kLongName, 0, kLongName, 0},
        {"contract function has too many parameters, max count 10 parameters", "p9", 0, "u32", 8}}},
      // Hash only in the first parameter after the environment, and only in `__check_auth`.
      {"impl C { pub fn __check_auth(env: Env, a: u32, b: Hash<32>) {} }",
       {{kHash, "Hash", 0, ">", 0}}},
      {"impl C { pub fn check(env: Env, b: Hash<32>) {} }", {{kHash, "Hash", 0, ">", 0}}},
      // `&&Env` is no environment: it is mapped, and fails.
      {"impl C { pub fn f(e: &&Env) {} }", {{"unsupported type", "&", 0, "Env", 0}}},
  };
  for (const Case& c : cases) {
    TokenStream ts = tokens(c.item);
    auto out = spec_of(ts);
    ASSERT_FALSE(out.ok()) << c.item;
    // The expected errors are built with error_over from spans looked up in the same token stream,
    // so both sides are shown in the same form.
    std::vector<std::string> want;
    for (const Want& w : c.want) {
      want.push_back(show(toolkit::error_over(span_of(ts, w.first, w.first_n),
                                              span_of(ts, w.last, w.last_n), w.message)));
    }
    // Whole lists are compared: an extra, a missing or a misplaced error fails the case.
    EXPECT_EQ(show(out.errors()), want) << c.item;
  }
}

TEST(DeriveFnSpec, ExportFlagDecidesOnlyTheSectionAttribute) {
  TokenStream item = tokens("impl C { #[cfg(test)] /// Doc\n pub fn straße(env: Env) {} }");
  for (bool export_ : {true, false}) {
    auto out = spec_of(item, export_);
    ASSERT_TRUE(out.ok());
    const std::string text = compact(*out);
    EXPECT_EQ(text.find("link_section") != std::string::npos, export_);
    // The function's attributes stand on the static and on the constant function; the static's
    // name is upper-cased by the full mapping.
    const std::string section =
        export_ ? "#[cfg_attr(target_family=\"wasm\",link_section=\"contractspecv0\")]" : "";
    EXPECT_NE(text.find("#[cfg(test)]#[doc=\"Doc\"]" + section + "pubstatic__SPEC_XDR_FN_STRASSE:"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("#[allow(non_snake_case)]#[allow(missing_docs)]#[cfg(test)]#[doc=\"Doc\"]"
                  "pubconstfnspec_xdr_straße()"),
        std::string::npos)
        << text;
    EXPECT_TRUE(decoded(*out) == function("Doc", "straße", {}, {}));
  }
}

TEST(DeriveFnSpec, PanicsOnRawNamesAndEntriesTooDeepToEncode) {
  // Wraps `u32` in n layers of Option: n = 2 gives `Option<Option<u32>>` as the result type. The
  // parameter text is put in unchanged.
  auto nested = [](int n, std::string params = "") {
    std::string t = "u32";
    for (int i = 0; i < n; ++i) t = "Option<" + t + ">";
    return "impl C { pub fn f(" + params + ") -> " + t + " {} }";
  };
  struct Case {
    std::string item;
    std::string message;
  };
  // The raw name encodes without trouble and fails only when the static's name is built. The pair
  // 124 and 123 pins the depth limit from both sides: one layer less encodes, and the empty
  // message stands for no panic.
  const Case cases[] = {
      {"impl C { pub fn r#type() {} }", "`\"__SPEC_XDR_FN_R#TYPE\"` is not a valid identifier"},
      {nested(124), "called `Result::unwrap()` on an `Err` value: DepthLimitExceeded"},
      // The entry is encoded before the errors are looked at.
      {nested(124, "&self"), "called `Result::unwrap()` on an `Err` value: DepthLimitExceeded"},
      {nested(123), ""},
  };
  for (const Case& c : cases) {
    TokenStream ts = tokens(c.item);
    // The result is dropped because only the panic matters here; the case with `&self` would
    // otherwise return an error.
    EXPECT_EQ(panic_message([&] { (void)spec_of(ts); }), c.message) << c.item;
  }
}

}  // namespace
}  // namespace quorvan::macros
