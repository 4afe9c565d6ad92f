/*
 * Runs the `contract` and `contractclient` expansions on small pieces of source and compares the
 * output with expected text, error messages or panics. Most tests go through `expand`, which lexes
 * the texts, fills an `Invocation` and calls the entry for the macro; `errors_of` then picks the
 * messages out of the result. The client parts are not spelled out here but taken from
 * `derive_client_type` and `derive_client_impl`, so those tests check what is emitted and in which
 * order, not the client code itself. The last two tests cover the compiler version: how it reaches
 * the expansion through the C entry, and how it is read from a version text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "macros/derive_client.hpp"
#include "macros/entries.hpp"
#include "macros/entry.hpp"
#include "macros/meta.hpp"
#include "toolkit/error.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/test_support.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::macros {
namespace {

using toolkit::TokenStream;
using toolkit::TokenTree;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

using toolkit::test_support::compact;

using toolkit::test_support::squeezed;

// Anything other than `Macro::contract` is expanded as `contractclient`, so only these two macros
// may be passed.
TokenStream expand(Macro m, std::string_view args, std::string_view item,
                   std::uint32_t rustc_minor = kRustcLatest) {
  Invocation inv;
  inv.macro = m;
  inv.args = tokens(args);
  inv.item = tokens(item);
  inv.rustc_minor = rustc_minor;
  return m == Macro::contract ? expand_contract(inv) : expand_contractclient(inv);
}

// The error messages in `out`, in order.
std::vector<std::string> errors_of(const TokenStream& out) {
  std::vector<std::string> msgs;
  // An error is the run `compile_error`, `!`, group, so the group stands two tokens after the name
  // and its first token is the message literal. Writing the bound as `i + 2 < size` keeps that
  // read inside the stream and also holds for an empty one, where `size - 2` would wrap around.
  // Only the top level is searched, not the inside of groups.
  for (std::size_t i = 0; i + 2 < out.size(); ++i) {
    if (out[i].is_ident("compile_error")) msgs.push_back(out[i + 2].stream()[0].value);
  }
  return msgs;
}

// From 1.78 on, the static of the constant map allows clippy's MSRV lint.
constexpr std::string_view kAllowMsrv = "#[allow(clippy::incompatible_msrv)]";
// The registry for `Counter` as expected for minors 66 to 77. For 78 and later the test puts
// `kAllowMsrv` in front of the static, so this text must keep the words `static FUNCS` exactly
// once and with one space.
constexpr std::string_view kRegistry = R"rust(
mod __counter_fn_set_registry {
  use super::*;
  extern crate std;
  use std::sync::Mutex;
  use std::collections::BTreeMap;
  pub(crate) type F = quorvan_sdk::testutils::ContractFunctionF;
  static FUNCS: Mutex<BTreeMap<&'static str, &'static F>> = Mutex::new(BTreeMap::new());
  pub(crate) fn register(name: &'static str, func: &'static F) {
    FUNCS.lock().unwrap().insert(name, func);
  }
  pub(crate) fn call(name: &str, env: quorvan_sdk::Env, args: &[quorvan_sdk::Val]) -> ::core::option::Option<quorvan_sdk::Val> {
    let fopt: ::core::option::Option<&'static F> = FUNCS.lock().unwrap().get(name).map(|f| f.clone());
    fopt.map(|f| f(env, args))
  }
}
)rust";

// The form for minors below 66: the static starts as `None`, `register` creates the map on first
// use, and `call` on a registry never filled gives `None` rather than failing.
constexpr std::string_view kRegistryBefore166 = R"rust(
mod __counter_fn_set_registry {
  use super::*;
  extern crate std;
  use std::sync::Mutex;
  use std::collections::BTreeMap;
  pub(crate) type F = quorvan_sdk::testutils::ContractFunctionF;
  static FUNCS: Mutex<::core::option::Option<BTreeMap<&'static str, &'static F>>> = Mutex::new(::core::option::Option::None);
  pub(crate) fn register(name: &'static str, func: &'static F) {
    FUNCS.lock().unwrap().get_or_insert_with(BTreeMap::new).insert(name, func);
  }
  pub(crate) fn call(name: &str, env: quorvan_sdk::Env, args: &[quorvan_sdk::Val]) -> ::core::option::Option<quorvan_sdk::Val> {
    let fopt: ::core::option::Option<&'static F> =
        FUNCS.lock().unwrap().as_ref().and_then(|m| m.get(name)).map(|f| f.clone());
    fopt.map(|f| f(env, args))
  }
}
)rust";

constexpr std::string_view kImpls = R"rust(
impl quorvan_sdk::testutils::ContractFunctionRegister for Counter {
  fn register(name: &'static str, func: &'static __counter_fn_set_registry::F) {
    __counter_fn_set_registry::register(name, func);
  }
}
#[doc(hidden)]
impl quorvan_sdk::testutils::ContractFunctionSet for Counter {
  fn call(&self, func: &str, env: quorvan_sdk::Env, args: &[quorvan_sdk::Val]) -> ::core::option::Option<quorvan_sdk::Val> {
    __counter_fn_set_registry::call(func, env, args)
  }
}
)rust";

TEST(Contract, StructClientTypeAndRegistry) {
  const std::string item = "#[derive(Clone)] pub struct Counter;";
  const std::string client =
      compact(derive_client_type({toolkit::make_ident("quorvan_sdk")}, "Counter", "CounterClient"));
  // From 1.66 on the registry is a constant map; before, a map made on first use.
  std::string with_allow(kRegistry);
  // Has to happen before `compact`, which joins the two words to `staticFUNCS`, so that the search
  // would find nothing.
  with_allow.insert(with_allow.find("static FUNCS"), kAllowMsrv);
  // Both limits are tested from each side: 77 and 78 for the lint attribute, 65 and 66 for the
  // constant map. 0 is the lowest value a minor can have.
  const std::pair<std::uint32_t, std::string_view> forms[] = {
      {kRustcLatest, with_allow}, {95, with_allow},          {78, with_allow},
      {77, kRegistry},            {66, kRegistry},           {65, kRegistryBefore166},
      {63, kRegistryBefore166},   {0, kRegistryBefore166},
  };
  for (const auto& [rustc, registry] : forms) {
    TokenStream out = expand(Macro::contract, "", item, rustc);
    // The order is fixed: the item with its own attributes, the client type, the registry module,
    // then the two impls.
    EXPECT_EQ(compact(out), compact(item) + client + compact(registry) + compact(kImpls)) << rustc;
  }
  // The item is the input's own trees, and so is `Counter` in the impls.
  TokenStream out = expand(Macro::contract, "", item);
  // Lexing the same text again has to give the same origins as the lexing inside `expand`; the
  // comparison below rests on that.
  TokenStream input = tokens(item);
  for (std::size_t i = 0; i < input.size(); ++i) EXPECT_EQ(out[i].origin, input[i].origin);
  // The item ends in `Counter;`, so the name is the last token but one.
  const TokenTree& ident = input[input.size() - 2];
  std::size_t uses = 0;
  // Counts only top-level tokens that have both the text and the origin of the input's name. A
  // `Counter` made from text alone would not be counted.
  for (const TokenTree& t : out) uses += t.is_ident("Counter") && t.origin == ident.origin;
  EXPECT_EQ(uses, 3u);  // the struct's own name, then both impls
}

TEST(Contract, NamesFromTheTypeName) {
  struct Case {
    std::string_view args, item;
    std::vector<std::string_view> expected;
  };
  // `İ` shows why the full mapping matters: its lower case is two code points, an `i` and a
  // combining dot, so the module name is longer than the type name. The crate path cases cover a
  // quoted path, a bare one with a leading `::`, and a trailing comma.
  const Case cases[] = {
      // The module name is lower-cased (full Unicode mapping), the client name is not.
      {"",
       "pub struct MyContract;",
       {"pub struct MyContractClient<'a>", "mod __mycontract_fn_set_registry {"}},
      {"",
       "struct ÜnİCode(u32);",
       {"pub struct ÜnİCodeClient<'a>", "mod __üni̇code_fn_set_registry {"}},
      // Generic parameters are written nowhere.
      {"",
       "pub struct Gen<T: Copy, const N: usize> { t: [T; N] }",
       {"ContractFunctionRegister for Gen {", "ContractFunctionSet for Gen {"}},
      // The crate path, from a string or bare.
      {"crate_path = \"crate::sdk\"",
       "struct A;",
       {"pub env: crate::sdk::Env", "type F = crate::sdk::testutils::ContractFunctionF;",
        "impl crate::sdk::testutils::ContractFunctionSet for A"}},
      {"crate_path = ::x::y,",
       "struct A;",
       {"impl ::x::y::testutils::ContractFunctionRegister for A"}},
  };
  for (const Case& c : cases) {
    std::string out = compact(expand(Macro::contract, c.args, c.item));
    for (std::string_view e : c.expected) {
      // Each expected piece is squeezed before the search because the output is compacted; a piece
      // with its spaces left in would not match.
      EXPECT_NE(out.find(squeezed(e)), std::string::npos) << c.item << " wants " << e << "\n"
                                                          << out;
    }
  }
}

TEST(Contract, ArgumentAndParseErrorsDropTheItem) {
  struct Case {
    std::string_view args, item;
    std::vector<std::string> errors;
  };
  // The last case shows that problems are gathered: the first `crate_path` has a value of the
  // wrong type, yet it still counts as given, so the second is reported as a duplicate.
  const Case cases[] = {
      {"", "pub enum E { A }", {"expected `struct`"}},
      {"", "pub union U { a: u32 }", {"expected `struct`"}},
      {"", "fn f() {}", {"expected `struct`"}},
      {"crate = x", "struct A;", {"Unknown field: `crate`. Did you mean `crate_path`?"}},
      {"\"x\"", "struct A;", {"Unexpected meta-item format `literal`"}},
      {"crate_path = 1, crate_path = x",
       "struct A;",
       {"Unexpected type `int`", "Duplicate field `crate_path`"}},
  };
  for (const Case& c : cases) {
    TokenStream out = expand(Macro::contract, c.args, c.item);
    EXPECT_EQ(errors_of(out), c.errors) << c.args << " " << c.item;
    // The output begins with the `::` of the error's path. Had the item been kept, it would begin
    // with the item's own first token.
    EXPECT_TRUE(out.front().is_punct(':')) << c.item;
  }
}

// The type name keeps its `r#`, so the registry name becomes `__r#counter_fn_set_registry`, which
// is no identifier. The message names the registry and not the client because `expand_contract`
// builds the registry name first.
TEST(Contract, RawTypeNamesPanic) {
  try {
    expand(Macro::contract, "", "pub struct r#Counter;");
    // Reached only if `expand` returns normally.
    FAIL() << "no panic";
  } catch (const toolkit::Panic& p) {
    EXPECT_EQ(p.message, "`\"__r#counter_fn_set_registry\"` is not a valid identifier");
  }
}

TEST(ContractClient, TypeUnlessImplOnlyThenMethods) {
  const std::string trait = "/// Doc.\npub trait Adder { fn add(env: Env, a: u32) -> u32; }";
  const TokenStream sdk{toolkit::make_ident("quorvan_sdk")};
  auto parsed = parse_has_fns_item(tokens(trait));
  ASSERT_TRUE(parsed.ok());
  const std::string type = compact(derive_client_type(sdk, "Adder", "AdderClient"));
  const std::string methods = compact(derive_client_impl(sdk, "AdderClient", parsed->fns()));

  // Without `impl_only` the client type stands between the item and the methods; the three
  // spellings below must each leave out exactly that part.
  EXPECT_EQ(compact(expand(Macro::contractclient, "name = \"AdderClient\"", trait)),
            compact(trait) + type + methods);
  for (std::string_view only : {"impl_only", "impl_only = true", "impl_only = \"true\""}) {
    std::string args = "name = \"AdderClient\", " + std::string(only);
    EXPECT_EQ(compact(expand(Macro::contractclient, args, trait)), compact(trait) + methods)
        << only;
  }
  // An impl block's name is its self type as printed.
  std::string out = compact(expand(Macro::contractclient, "name = \"C\"", "impl<T> W<T> { }"));
  // The impl's own `<T>` is not part of the name, only the type's is. The quotes are escaped
  // because the name stands inside a string literal of the generated code.
  EXPECT_NE(out.find(squeezed("defined in \\\"W < T >\\\".")), std::string::npos) << out;
}

// Unlike a failed parse, an unsupported argument does not drop the item: the trait and the client
// type are still emitted, and each bad method gives one error in place of its code.
TEST(ContractClient, MethodErrorsStandAfterTheItemAndTheType) {
  const std::string trait = "trait P { fn a((x, y): (u32, u32)); fn b(_: u32); }";
  TokenStream out = expand(Macro::contractclient, "name = \"PClient\"", trait);
  const std::string kMsg =
      "argument in this form is not supported, use simple named arguments only";
  EXPECT_EQ(errors_of(out), (std::vector<std::string>{kMsg, kMsg}));
  std::string text = compact(out);
  EXPECT_EQ(text.find(compact(trait)), 0u);
  EXPECT_NE(text.find("pubstructPClient<'a>"), std::string::npos);
  // The trait's own `fn a(` has no `pub`, so these searches can only hit a generated client
  // method.
  EXPECT_EQ(text.find("pubfna("), std::string::npos);
  EXPECT_EQ(text.find("pubfnb("), std::string::npos);
}

TEST(ContractClient, ArgumentAndParseErrors) {
  struct Case {
    std::string_view args, item;
    std::vector<std::string> errors;
  };
  // In the first case the item is malformed too, but only the argument errors appear. The misspelt
  // `nme` does not count as `name`, so the missing key is reported as well, after the problems of
  // the items.
  const Case cases[] = {
      // Argument errors come before the item is parsed.
      {"nme = \"C\"",
       "impl Broken for {}",
       {"Unknown field: `nme`. Did you mean `name`?", "Missing field `name`"}},
      {"impl_only = 1", "trait T {}", {"Unexpected type `int`", "Missing field `name`"}},
      {"name = \"C\"", "struct S;", {"expected `trait` or `impl`"}},
      {"name = \"C\"", "pub(crate) trait T {}", {"expected `trait` or `impl`"}},
  };
  for (const Case& c : cases) {
    TokenStream out = expand(Macro::contractclient, c.args, c.item);
    EXPECT_EQ(errors_of(out), c.errors) << c.args << " " << c.item;
    EXPECT_TRUE(out.front().is_punct(':')) << c.item;
  }
}

// `name` is a string and can hold any text, so it is only found unusable when an identifier is
// made of it. The second call skips the client type, which shows that the methods' impl needs a
// valid name by itself.
TEST(ContractClient, ClientNamesThatAreNoIdentifiersPanic) {
  EXPECT_THROW(expand(Macro::contractclient, "name = \"my-client\"", "trait T {}"), toolkit::Panic);
  EXPECT_THROW(expand(Macro::contractclient, "name = \"my client\", impl_only", "trait T {}"),
               toolkit::Panic);
}

TEST(ContractEntries, DeepNestingIsAnErrorOrPassesThroughUnread) {
  TokenStream deep = tokens("u32");
  // Each turn wraps the type in a one-element tuple: `u32` becomes `(u32,)`, then `((u32,),)`, and
  // so on for 1200 levels. The comma is what makes it a tuple and not just a type in parentheses.
  for (int i = 0; i < 1200; ++i) {
    deep.push_back(toolkit::make_punct(','));
    deep = {toolkit::make_group(toolkit::Delimiter::Parenthesis, deep)};
  }
  // Takes the item as tokens, unlike `expand`, so the nested tree is handed over as built and is
  // never lexed from text.
  auto run = [](Macro m, std::string_view args, TokenStream item) {
    Invocation inv;
    inv.macro = m;
    inv.args = tokens(args);
    inv.item = std::move(item);
    return m == Macro::contract ? expand_contract(inv) : expand_contractclient(inv);
  };
  // A parameter's type is read: one error, the item dropped.
  TokenStream out = run(Macro::contractclient, "name = \"C\"",
                        toolkit::quote("trait T { fn f(x: $t); }", {{"t", deep}}));
  EXPECT_EQ(errors_of(out), std::vector<std::string>{toolkit::kNestingTooDeep});
  out = run(Macro::contract, "", toolkit::quote("struct S { x: $t }", {{"t", deep}}));
  EXPECT_EQ(errors_of(out), std::vector<std::string>{toolkit::kNestingTooDeep});
  // A body is not read: it is passed on as it came.
  out = run(Macro::contractclient, "name = \"C\", impl_only",
            toolkit::quote("trait T { fn f() { $t } }", {{"t", deep}}));
  EXPECT_TRUE(errors_of(out).empty());
  EXPECT_TRUE(out.front().is_ident("trait"));
}

TEST(RustcVersion, TheCEntryExpandsForTheCompilerItIsGiven) {
  namespace wire = toolkit::wire;
  const std::string request = wire::encode_request(static_cast<std::uint8_t>(Macro::contract),
                                                   std::nullopt, {}, tokens("struct S;"));
  // Sends the request through the C entry and returns the registry's static, from `static FUNCS`
  // up to its semicolon. If there is no such static the whole text is returned, so a failing
  // comparison shows what came out.
  auto registry_static = [&](std::uint32_t rustc_minor) {
    std::size_t len = 0;
    std::uint8_t* p = quorvan_macros_expand_for_rustc(
        reinterpret_cast<const std::uint8_t*>(request.data()), request.size(), rustc_minor, &len);
    EXPECT_NE(p, nullptr);
    // The bytes are copied before the buffer goes back to `quorvan_macros_free`; `p` must not be
    // read after that.
    std::string bytes(reinterpret_cast<char*>(p), len);
    quorvan_macros_free(p);
    wire::Request req = wire::decode_request(request);
    auto r = wire::decode_response(bytes, req);
    EXPECT_TRUE(std::holds_alternative<TokenStream>(r));
    std::string text = compact(std::get<TokenStream>(r));
    auto at = text.find("staticFUNCS");
    return at == std::string::npos ? text : text.substr(at, text.find(';', at) - at);
  };
  EXPECT_EQ(registry_static(63),
            "staticFUNCS:Mutex<::core::option::Option<BTreeMap<&'staticstr,&'staticF>>>=Mutex::new(::core::option::Option::None)");
  EXPECT_EQ(registry_static(66),
            "staticFUNCS:Mutex<BTreeMap<&'staticstr,&'staticF>>=Mutex::new(BTreeMap::new())");
  // The two are equal even though the latest form has the lint attribute, because that stands
  // before `static` and the cut leaves it out.
  EXPECT_EQ(registry_static(kRustcLatest), registry_static(66));
}

TEST(RustcVersion, MinorOfTheVersionText) {
  // Only a major version of 1 with a complete number after it is used; what follows the number may
  // be the end or a dot, but not a letter as in `1.63x`. Everything else counts as the latest
  // compiler, including 99999999999, which does not fit in 32 bits.
  const std::pair<std::string_view, std::uint32_t> cases[] = {
      {"1.63.0", 63},
      {"1.66.1", 66},
      {"1.95.0-nightly", 95},
      {"1.100", 100},
      {"0.0.0", kRustcLatest},
      {"", kRustcLatest},
      {"1.", kRustcLatest},
      {"1.x", kRustcLatest},
      {"2.0.0", kRustcLatest},
      {"1.63x", kRustcLatest},
      {"1.99999999999", kRustcLatest},
  };
  for (const auto& [text, minor] : cases) EXPECT_EQ(rustc_minor_of(text), minor) << text;
}

}  // namespace
}  // namespace quorvan::macros
