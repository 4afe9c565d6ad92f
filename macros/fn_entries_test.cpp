/*
 * Checks the expansion of `contractimpl` and `contractspecfn` and the helpers that derive names
 * from a self type. The helpers are called directly on parsed types, the macros through `expand`
 * as an invocation would reach them. Outputs are compared in a compact text form, mostly by prefix
 * or by search, so the tests fix the order and the names of the emitted parts without spelling out
 * whole wrappers.
 */
#include "macros/fn_entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/fns_testing.hpp"
#include "macros/lib.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::macros {
namespace {

using namespace fns_testing;

// Goes straight to `expand`, without the C entry that turns exceptions into responses, so a panic
// reaches the test itself.
TokenStream run(Macro m, std::string_view args, const TokenStream& item) {
  Invocation inv;
  inv.macro = m;
  inv.args = tokens(args);
  inv.item = item;
  return expand(inv);
}
// The compact form has no white space between words, which is why the searched texts read like
// `usesuper::Contract;`.
std::string run_text(Macro m, std::string_view args, std::string_view item) {
  return compact(run(m, args, tokens(item)));
}

// The messages of the compile errors in `ts`, in order.
std::vector<std::string> error_messages(const TokenStream& ts) {
  std::vector<std::string> out;
  // An error is the identifier, `!` and a group, so two more tokens must follow `i`. Adding 2 on
  // the left keeps short streams right: `size() - 2` would wrap around for fewer than two tokens.
  // Errors nested inside other groups are not looked for.
  for (std::size_t i = 0; i + 2 < ts.size(); ++i) {
    if (ts[i].is_ident("compile_error") && ts[i + 2].is_group()) {
      out.push_back(ts[i + 2].stream().front().value);
    }
  }
  return out;
}

TEST(FnCallPath, SelfTypesRootedWhereTheWrapperCannotPrefixSuper) {
  struct Case {
    TokenStream self_type;
    std::string want;
  };
  // `$crate` is put in front as one identifier, the form `fn_call_path` compares with, and only
  // the rest of the path is lexed from text.
  TokenStream dollar_crate = tokens("::Counter");
  dollar_crate.insert(dollar_crate.begin(), toolkit::make_ident("$crate"));
  const std::vector<Case> cases = {
      {tokens("Counter"), "<super::Counter>::f"},
      {tokens("m::Counter<u32>"), "<super::m::Counter<u32>>::f"},
      {tokens("super::Counter"), "<super::super::Counter>::f"},
      {tokens("crate::Counter"), "<crate::Counter>::f"},
      {tokens("::a::Counter"), "<::a::Counter>::f"},
      {dollar_crate, "<$crate::Counter>::f"},
      {tokens("self::m::Counter"), "<super::m::Counter>::f"},
      // Other forms keep the prefix, as written.
      {tokens("&Counter"), "<super::&Counter>::f"},
  };
  for (const Case& c : cases) {
    auto ty = toolkit::parse_type(c.self_type);
    ASSERT_TRUE(ty.ok()) << c.want;
    EXPECT_EQ(compact(fn_call_path(*ty, toolkit::make_ident("f"))), compact(c.want)) << c.want;
    // The same type forwarded by a declarative macro, in an invisible group, is read inside it.
    TokenStream grouped = {toolkit::make_group(toolkit::Delimiter::None, c.self_type)};
    auto in_group = toolkit::parse_type(grouped);
    ASSERT_TRUE(in_group.ok()) << c.want;
    EXPECT_EQ(compact(fn_call_path(*in_group, toolkit::make_ident("f"))), compact(c.want))
        << "grouped " << c.want;
  }
}

TEST(ClientName, LastPathSegmentOrClientAlone) {
  struct Case {
    const char* self_type;
    const char* want;
  };
  // Generic arguments do not reach the name, and a reference to a path counts as no path:
  // `&Counter` gives `Client`, not `CounterClient`.
  const Case cases[] = {
      {"Counter", "CounterClient"},
      {"a::b::Counter<T, u32>", "CounterClient"},
      {"&Counter", "Client"},
      {"(A, B)", "Client"},
  };
  for (const Case& c : cases) {
    auto ty = toolkit::parse_type(tokens(c.self_type));
    ASSERT_TRUE(ty.ok());
    EXPECT_EQ(client_name(*ty), c.want) << c.self_type;
    TokenStream grouped = {toolkit::make_group(toolkit::Delimiter::None, tokens(c.self_type))};
    auto in_group = toolkit::parse_type(grouped);
    ASSERT_TRUE(in_group.ok());
    EXPECT_EQ(client_name(*in_group), c.want) << "grouped " << c.self_type;
  }
}

TEST(ContractImpl, EmitsAttributesBlockWrappersAndRegistration) {
  // One function of each visibility: only the plain `pub` one may get a wrapper, so `__b` and
  // `__c` must be missing below.
  const std::string item = "impl Counter { pub fn a(env: Env) {} fn b() {} pub(crate) fn c() {} }";
  std::string text = run_text(Macro::contractimpl, "", item);
  // The prefix ends inside the first wrapper's name, which fixes the order of client attribute,
  // spec attribute, untouched block and wrappers.
  const std::string head = compact(
      "#[quorvan_sdk::contractclient(crate_path = \"quorvan_sdk\", name = \"CounterClient\", "
      "impl_only = true)] #[quorvan_sdk::contractspecfn(name = \"Counter\")]" +
      item + "#[doc(hidden)] pub mod __a");
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.find("mod__b"), std::string::npos);
  EXPECT_EQ(text.find("mod__c"), std::string::npos);
  // The name is built from self type, trait and a hash of the function names. An inherent impl
  // leaves the trait part empty, hence two underscores in a row after `Counter`.
  EXPECT_NE(text.find("fn__Counter__" + toolkit::sha256_hex("a") + "_ctor(){<Counter"),
            std::string::npos)
      << text;

  // A trait impl: every method counts, and a one-word trait reaches the wrapper and the name.
  text = run_text(Macro::contractimpl, "", "impl Contract for Counter { fn a() {} fn b() {} }");
  EXPECT_NE(text.find("name=\"CounterClient\""), std::string::npos);
  EXPECT_NE(text.find("mod__b"), std::string::npos);
  EXPECT_NE(text.find("usesuper::Contract;"), std::string::npos);
  // The trait fills the slot between the underscores, and the hash is taken over the names joined
  // by a comma, here `a,b`.
  EXPECT_NE(text.find("fn__Counter_Contract_" + toolkit::sha256_hex("a,b") + "_ctor"),
            std::string::npos);
  // A trait path of two segments is not imported into the wrapper, and its slot in the
  // registration name stays empty as for an inherent impl.
  text = run_text(Macro::contractimpl, "", "impl a::Contract for Counter { fn a() {} }");
  EXPECT_EQ(text.find("usesuper::Contract"), std::string::npos);
  EXPECT_NE(text.find("fn__Counter__" + toolkit::sha256_hex("a") + "_ctor"), std::string::npos);

  // A crate path of two segments names both attributes and is handed on as text.
  text = run_text(Macro::contractimpl, "crate_path = \"my::sdk\"", "impl m::Counter { }");
  // The text before the block is compared whole, so nothing else may precede it. The spec
  // attribute gets the full path `m::Counter`, the client name only its last segment.
  EXPECT_EQ(text.substr(0, text.find("implm::")),
            compact("#[my::sdk::contractclient(crate_path = \"my::sdk\", name = \"CounterClient\", "
                    "impl_only = true)] #[my::sdk::contractspecfn(name = \"m::Counter\")]"));

  // A self type through `$crate` (one identifier, as a declarative macro hands it over): the
  // wrapper calls it as written, the spec attribute and the registration name say `crate`.
  TokenStream dollar = tokens("impl X::Counter { pub fn f() {} }");
  dollar[1] = toolkit::make_ident("$crate");
  text = compact(run(Macro::contractimpl, "", dollar));
  EXPECT_NE(text.find("#[quorvan_sdk::contractspecfn(name=\"crate::Counter\")]"),
            std::string::npos);
  EXPECT_NE(text.find("&<$crate::Counter>::f()"), std::string::npos) << text;
  // In the registration name the `::` of the path turns into two underscores.
  EXPECT_NE(text.find("fn__crate__Counter__"), std::string::npos);

  // No contract functions: both attributes, the block and an empty registration.
  text = run_text(Macro::contractimpl, "", "impl Counter { fn private() {} }");
  // The registration follows the block directly, which shows that the private function produced no
  // wrapper.
  EXPECT_NE(
      text.find("implCounter{fnprivate(){}}#[doc(hidden)]#[quorvan_sdk::reexports_for_macros"),
      std::string::npos);
  EXPECT_NE(text.find("_ctor(){}"), std::string::npos);
}

TEST(ContractSpecFn, EmitsTheItemThenEveryFunctionsEntry) {
  TokenStream item = tokens("#[doc = \"x\"] pub trait T { fn a(env: Env); fn b(x: u32) -> u32; }");
  TokenStream out = run(Macro::contractspecfn, "name = \"Counter\", export = false", item);
  ASSERT_GT(out.size(), item.size());
  // The item must come back token for token at the front, its own doc attribute included; the
  // entries start only after `item.size()` tokens.
  for (std::size_t i = 0; i < item.size(); ++i) EXPECT_EQ(compact({out[i]}), compact({item[i]}));
  std::string text = compact(out);
  EXPECT_NE(text.find("pubstatic__SPEC_XDR_FN_A:[u8;"), std::string::npos);
  EXPECT_NE(text.find("pubstatic__SPEC_XDR_FN_B:[u8;"), std::string::npos);
  // `export = false` leaves the link section out, while the call below, without that argument,
  // takes the default of true and has it.
  EXPECT_EQ(text.find("link_section"), std::string::npos);
  EXPECT_NE(run_text(Macro::contractspecfn, "name = \"Counter\"", "trait T { fn a(); }")
                .find("link_section"),
            std::string::npos);
  // No functions: the block alone.
  EXPECT_EQ(
      run_text(Macro::contractspecfn, "name = \"Counter\"", "impl Counter { fn private() {} }"),
      compact("impl Counter { fn private() {} }"));
}

TEST(FnEntries, StopAtTheFirstFailingFunction) {
  // `a` is fine, `b` has two faults and `c` another. Both errors of `b` are reported together,
  // while the self argument of `c` is never reached and would show up as a third message.
  const std::string item =
      "impl Counter { pub fn a() {} pub fn b(&self, x: &u32) {} pub fn c(&self) {} }";
  for (Macro m : {Macro::contractimpl, Macro::contractspecfn}) {
    TokenStream out = run(m, m == Macro::contractspecfn ? "name = \"Counter\"" : "", tokens(item));
    std::string text = compact(out);
    EXPECT_EQ(text.substr(0, compact(item).size()), compact(item)) << macro_name(m);
    EXPECT_EQ(error_messages(out),
              (std::vector<std::string>{"self argument not supported", "unsupported type"}))
        << macro_name(m);
    // Nothing made for `a` may survive the failure of `b`: no wrapper, no spec entry and no
    // attribute that would expand the block again.
    EXPECT_EQ(text.find("__a"), std::string::npos) << text;
    EXPECT_EQ(text.find("SPEC"), std::string::npos) << text;
    EXPECT_EQ(text.find("contractclient"), std::string::npos) << text;
  }
}

TEST(FnEntries, ArgumentAndItemErrorsComeAlone) {
  struct Case {
    Macro m;
    std::string args;
    std::string item;
    std::vector<std::string> errors;
  };
  // The arguments are read before the item, so each case breaks only one of the two and expects
  // exactly one message. `pub(crate)` makes a trait as unacceptable to `contractspecfn` as a
  // struct is.
  const std::vector<Case> cases = {
      {Macro::contractspecfn, "", "impl C {}", {"Missing field `name`"}},
      {Macro::contractspecfn, "name = C", "impl C {}", {"Unexpected type `path`"}},
      {Macro::contractspecfn, "name = \"C\"", "struct C;", {"expected `trait` or `impl`"}},
      {Macro::contractspecfn,
       "name = \"C\"",
       "pub(crate) trait T {}",
       {"expected `trait` or `impl`"}},
      {Macro::contractimpl,
       "crate = \"x\"",
       "impl C {}",
       {"Unknown field: `crate`. Did you mean `crate_path`?"}},
      {Macro::contractimpl, "", "fn f() {}", {"expected `impl`"}},
  };
  for (const Case& c : cases) {
    TokenStream out = run(c.m, c.args, tokens(c.item));
    EXPECT_EQ(error_messages(out), c.errors) << c.item;
    // When arguments or item cannot be read the block is left out, unlike after a failing
    // function, where it is kept.
    EXPECT_EQ(compact(out).find("implC"), std::string::npos) << c.item;
  }
}

TEST(FnEntries, NestingPastTheBoundIsAnErrorNotACrash) {
  TokenStream deep = tokens("u32");
  // The comma makes each round a one-element tuple, `(u32,)` and then `((u32,),)`, instead of mere
  // parentheses around a type. After 1200 rounds the nesting is past the parser's bound.
  for (int i = 0; i < 1200; ++i) {
    deep.push_back(toolkit::make_punct(','));
    deep = {toolkit::make_group(toolkit::Delimiter::Parenthesis, deep)};
  }
  for (Macro m : {Macro::contractimpl, Macro::contractspecfn}) {
    Invocation inv;
    inv.macro = m;
    inv.args = tokens(m == Macro::contractspecfn ? "name = \"C\"" : "");
    // The type is spliced in as ready tokens, so the depth is first met when the macro parses the
    // item and the error comes from there.
    inv.item = toolkit::quote("impl C { pub fn f(x: $t) {} }", {{"t", deep}});
    EXPECT_EQ(error_messages(expand(inv)), std::vector<std::string>{toolkit::kNestingTooDeep});
  }
}

TEST(FnEntries, RawFunctionNamesPanicInTheSpec) {
  // The upper-cased name keeps its raw prefix, and the `#` in `R#TYPE` cannot be part of an
  // identifier. This surfaces as a panic, not as a compile error in the output, so the message is
  // caught instead of searched for.
  EXPECT_EQ(panic_message([] {
              run(Macro::contractspecfn, "name = \"C\"", tokens("impl C { pub fn r#type() {} }"));
            }),
            "`\"__SPEC_XDR_FN_R#TYPE\"` is not a valid identifier");
}

}  // namespace
}  // namespace quorvan::macros
