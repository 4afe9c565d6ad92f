/*
 * Checks the generated client by comparing emitted tokens with expected Rust text. One test
 * compares a whole struct and another a whole impl block with a raw string; the rest look for
 * fragments or walk the tokens of the output. Impl-block tests go through `client_impl`, which
 * parses a trait or impl from text, derives the methods and keeps both, so that output tokens can
 * be matched with the source tokens they came from. Text searches expect their haystack to have
 * been through `compact` first.
 */
#include "macros/derive_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

using toolkit::TokenStream;
using toolkit::TokenTree;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

using toolkit::test_support::compact;

using toolkit::test_support::squeezed;

// Only the needle is squeezed, so `hay` must already be the result of `compact`; otherwise a match
// could be missed over spacing alone.
bool contains(const std::string& hay, std::string_view needle) {
  return hay.find(squeezed(needle)) != std::string::npos;
}

std::size_t count(const std::string& hay, std::string_view needle) {
  std::string n = squeezed(needle);
  std::size_t c = 0;
  // Restarting one character after each hit lets matches overlap: `aa` is found twice in `aaa`.
  for (std::size_t at = hay.find(n); at != std::string::npos; at = hay.find(n, at + 1)) ++c;
  return c;
}

const TokenStream kSdk = {toolkit::make_ident("quorvan_sdk")};

// The methods of the client `C` for the functions of `item` (a trait or an
// impl block).
struct Derived {
  // Kept beside the output because some tests compare emitted tokens and spans with those of the
  // parsed functions.
  HasFnsItem item;
  TokenStream out;
};
Derived client_impl(std::string_view item, std::string_view client = "C",
                    const TokenStream& crate_path = kSdk) {
  auto parsed = parse_has_fns_item(tokens(item));
  // `ASSERT_TRUE` cannot be used here, as it returns from the function without a value. The
  // failure is recorded, and the next line falls back to an empty item so that an absent result is
  // not dereferenced.
  EXPECT_TRUE(parsed.ok()) << item;
  Derived d{parsed.ok() ? std::move(*parsed) : HasFnsItem{}, {}};
  // The functions come from `d.item`, since `parsed` has been moved from by now.
  d.out = derive_client_impl(crate_path, client, d.item.fns());
  return d;
}

// The whole client type, as the compiler receives it.
constexpr std::string_view kCounterClient = R"rust(
#[doc = "CounterClient is a client for calling the contract defined in \"Counter\"."]
pub struct CounterClient<'a> {
  #[allow(missing_docs)] pub env: quorvan_sdk::Env,
  #[allow(missing_docs)] pub address: quorvan_sdk::Address,
  #[doc(hidden)] set_auths: ::core::option::Option<&'a [quorvan_sdk::xdr::QuorvanAuthorizationEntry]>,
  #[doc(hidden)] mock_auths: ::core::option::Option<&'a [quorvan_sdk::testutils::MockAuth<'a>]>,
  #[doc(hidden)] mock_all_auths: bool,
  #[doc(hidden)] allow_non_root_auth: bool,
}
impl<'a> CounterClient<'a> {
  #[allow(missing_docs)]
  pub fn new(env: &quorvan_sdk::Env, address: &quorvan_sdk::Address) -> Self {
    Self { env: env.clone(), address: address.clone(), set_auths: ::core::option::Option::None, mock_auths: ::core::option::Option::None,
           mock_all_auths: false, allow_non_root_auth: false, }
  }
  #[doc = r" Set authorizations in the environment which will be consumed by"]
  #[doc = r" contracts when they invoke `Address::require_auth` or"]
  #[doc = r" `Address::require_auth_for_args` functions."]
  #[doc = r""]
  #[doc = r" Requires valid signatures for the authorization to be successful."]
  #[doc = r" To mock auth without requiring valid signatures, use `mock_auths`."]
  #[doc = r""]
  #[doc = r" See `quorvan_sdk::Env::set_auths` for more details and examples."]
  pub fn set_auths(&self, auths: &'a [quorvan_sdk::xdr::QuorvanAuthorizationEntry]) -> Self {
    Self { env: self.env.clone(), address: self.address.clone(), set_auths: ::core::option::Option::Some(auths),
           mock_auths: self.mock_auths.clone(), mock_all_auths: false, allow_non_root_auth: false, }
  }
  #[doc = r" Mock authorizations in the environment which will cause matching invokes"]
  #[doc = r" of `Address::require_auth` and `Address::require_auth_for_args` to"]
  #[doc = r" pass."]
  #[doc = r""]
  #[doc = r" See `quorvan_sdk::Env::set_auths` for more details and examples."]
  pub fn mock_auths(&self, mock_auths: &'a [quorvan_sdk::testutils::MockAuth<'a>]) -> Self {
    Self { env: self.env.clone(), address: self.address.clone(), set_auths: self.set_auths.clone(),
           mock_auths: ::core::option::Option::Some(mock_auths), mock_all_auths: false, allow_non_root_auth: false, }
  }
  #[doc = r" Mock all calls to the `Address::require_auth` and"]
  #[doc = r" `Address::require_auth_for_args` functions in invoked contracts,"]
  #[doc = r" having them succeed as if authorization was provided."]
  #[doc = r""]
  #[doc = r" See `quorvan_sdk::Env::mock_all_auths` for more details and"]
  #[doc = r" examples."]
  pub fn mock_all_auths(&self) -> Self {
    Self { env: self.env.clone(), address: self.address.clone(), set_auths: ::core::option::Option::None,
           mock_auths: ::core::option::Option::None, mock_all_auths: true, allow_non_root_auth: false, }
  }
  #[doc = r" A version of `mock_all_auths` that allows authorizations that"]
  #[doc = r" are not present in the root invocation."]
  #[doc = r""]
  #[doc = r" Refer to `mock_all_auths` documentation for details and"]
  #[doc = r" prefer using `mock_all_auths` unless non-root authorization is"]
  #[doc = r" required."]
  #[doc = r""]
  #[doc = r" See `quorvan_sdk::Env::mock_all_auths_allowing_non_root_auth`"]
  #[doc = r" for more details and examples."]
  pub fn mock_all_auths_allowing_non_root_auth(&self) -> Self {
    Self { env: self.env.clone(), address: self.address.clone(), set_auths: ::core::option::Option::None,
           mock_auths: ::core::option::Option::None, mock_all_auths: true, allow_non_root_auth: true, }
  }
}
)rust";

TEST(ClientType, WholeTypeForAContract) {
  TokenStream out = derive_client_type(kSdk, "Counter", "CounterClient");
  // Both sides are printed from tokens, so the layout of the raw string does not matter. This
  // compares text and no spans, which is why the loop below checks them.
  EXPECT_EQ(toolkit::print(out), toolkit::print(tokens(kCounterClient)));
  // Every token is the library's own, at the call site.
  std::vector<const TokenStream*> todo{&out};
  // Walks nested groups with a stack of pointers into `out`, which is not changed meanwhile. The
  // order of the visit is irrelevant, as every token must meet the same condition.
  while (!todo.empty()) {
    const TokenStream* s = todo.back();
    todo.pop_back();
    for (const TokenTree& t : *s) {
      EXPECT_EQ(t.span, toolkit::kCallSite) << t.text;
      if (t.is_group()) todo.push_back(&t.stream());
    }
  }
}

TEST(ClientType, CratePathNamesTheItemsButNotTheDocumentation) {
  const std::string out = compact(derive_client_type(tokens("crate"), "Contract", "Client"));
  EXPECT_TRUE(contains(out,
                       "#[allow(missing_docs)] pub env: crate::Env,"
                       " #[allow(missing_docs)] pub address: crate::Address,"));
  EXPECT_TRUE(contains(out, "Option<&'a [crate::testutils::MockAuth<'a>]>"));
  EXPECT_TRUE(contains(out, "auths: &'a [crate::xdr::QuorvanAuthorizationEntry]"));
  // The trailing comma matters: the documentation still mentions `quorvan_sdk::Env::set_auths`, so
  // a search for the bare type path would find it.
  EXPECT_FALSE(contains(out, "quorvan_sdk::Env,"));
  // One hit comes from `set_auths` and one from `mock_auths`, which share that closing line.
  EXPECT_EQ(count(out, "r\" See `quorvan_sdk::Env::set_auths` for more details and examples.\""),
            2u);
  EXPECT_TRUE(contains(out, "pub struct Client<'a>"));
  // Three backslashes and a quote in C++ stand for `\"`, the escaped form in which the quotes
  // around the contract name appear inside the doc literal.
  EXPECT_TRUE(contains(
      out,
      "#[doc = \"Client is a client for calling the contract defined in \\\"Contract\\\".\"]"));
}

TEST(ClientType, DocumentationQuotesTheContractNameAsAStringLiteral) {
  TokenStream out = derive_client_type(kSdk, "Wrapper < T >", "WrapperClient");
  ASSERT_FALSE(out.empty());
  // `out[0]` is the `#` and `out[1]` the bracketed `doc = ...`, whose last token is the literal.
  // Its `value` is the unescaped text, hence the plain quotes in the expectation.
  ASSERT_TRUE(out[1].is_group());
  const TokenTree& doc = out[1].stream().back();
  EXPECT_EQ(doc.value,
            "WrapperClient is a client for calling the contract defined in \"Wrapper < T >\".");
}

TEST(ClientType, ClientNamesThatAreNoIdentifiersPanic) {
  // A hyphen, a leading digit, a space and an empty text: four ways to be no identifier. The
  // contract name is valid in each round, so the panic can only come from the client name.
  for (std::string_view name : {"my-client", "1Client", "a b", ""}) {
    EXPECT_THROW(derive_client_type(kSdk, "Counter", name), toolkit::Panic) << name;
  }
}

// The whole impl block for one function, as the compiler receives it.
constexpr std::string_view kHelloImpl = R"rust(
#[allow(missing_docs)]
impl<'a> C<'a> {
  /// Greets.
  pub fn hello(&self, to: &Symbol) -> Vec<Symbol> {
    use ::core::ops::Not;
    let old_auth_manager = self.env.in_contract().not()
        .then(|| self.env.host().snapshot_auth_manager().unwrap());
    {
      if let ::core::option::Option::Some(set_auths) = self.set_auths { self.env.set_auths(set_auths); }
      if let ::core::option::Option::Some(mock_auths) = self.mock_auths { self.env.mock_auths(mock_auths); }
      if self.mock_all_auths {
        if self.allow_non_root_auth { self.env.mock_all_auths_allowing_non_root_auth(); }
        else { self.env.mock_all_auths(); }
      }
    }
    use quorvan_sdk::{IntoVal, FromVal};
    let res = self.env.invoke_contract(&self.address,
        &{ #[allow(deprecated)] const SYMBOL: quorvan_sdk::Symbol = quorvan_sdk::Symbol::short("hello"); SYMBOL },
        quorvan_sdk::vec![&self.env, to.into_val(&self.env)],);
    if let ::core::option::Option::Some(old_auth_manager) = old_auth_manager {
      self.env.host().set_auth_manager(old_auth_manager).unwrap();
    }
    res
  }
  /// Greets.
  pub fn try_hello(&self, to: &Symbol)
      -> ::core::result::Result<::core::result::Result<Vec<Symbol>, <Vec<Symbol> as quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::Val>>::Error>,
                ::core::result::Result<quorvan_sdk::Error, quorvan_sdk::InvokeError>> {
    use ::core::ops::Not;
    let old_auth_manager = self.env.in_contract().not()
        .then(|| self.env.host().snapshot_auth_manager().unwrap());
    {
      if let ::core::option::Option::Some(set_auths) = self.set_auths { self.env.set_auths(set_auths); }
      if let ::core::option::Option::Some(mock_auths) = self.mock_auths { self.env.mock_auths(mock_auths); }
      if self.mock_all_auths {
        if self.allow_non_root_auth { self.env.mock_all_auths_allowing_non_root_auth(); }
        else { self.env.mock_all_auths(); }
      }
    }
    use quorvan_sdk::{IntoVal, FromVal};
    let res = self.env.try_invoke_contract(&self.address,
        &{ #[allow(deprecated)] const SYMBOL: quorvan_sdk::Symbol = quorvan_sdk::Symbol::short("hello"); SYMBOL },
        quorvan_sdk::vec![&self.env, to.into_val(&self.env)],);
    if let ::core::option::Option::Some(old_auth_manager) = old_auth_manager {
      self.env.host().set_auth_manager(old_auth_manager).unwrap();
    }
    res
  }
}
)rust";

TEST(ClientImpl, WholeBlockForOneFunction) {
  // The `\n` is needed: without it `fn hello` would belong to the `///` comment. `hello` is short
  // enough to become a constant symbol, and `env` is gone from the expected signature.
  Derived d =
      client_impl("trait T { /// Greets.\n fn hello(env: Env, to: Symbol) -> Vec<Symbol>; }");
  EXPECT_EQ(compact(d.out), compact(kHelloImpl));
}

TEST(ClientImpl, ParametersResultsAndNames) {
  struct Case {
    // A signature without its closing semicolon, which the loop adds.
    std::string_view fn;
    std::vector<std::string_view> expected;
  };
  // Rows list fragments rather than whole blocks, so each can name just the part it is about. The
  // last two sit on both sides of the length limit for constant symbols: `abcdefghi` has 9
  // characters and uses `Symbol::short`, while `transfer_from` has 13 and goes through
  // `Symbol::new`.
  const Case cases[] = {
      // Every form of the environment parameter is dropped.
      {"fn f(env: Env, a: u32)",
       {"pub fn f(&self, a: &u32) -> ()", "vec![&self.env, a.into_val(&self.env)]"}},
      {"fn f(e: &quorvan_sdk::Env, a: u32)", {"pub fn f(&self, a: &u32) -> ()"}},
      {"fn f(env: &mut Env, a: u32)", {"pub fn f(&self, a: &u32) -> ()"}},
      {"fn f(env: my::Env<X>)", {"pub fn f(&self,) -> ()", "vec![&self.env,]"}},
      // Only the first parameter can be the environment; `&&Env` is none.
      {"fn f(a: u32, env: Env)",
       {"pub fn f(&self, a: &u32, env: &Env)",
        "vec![&self.env, a.into_val(&self.env), env.into_val(&self.env)]"}},
      {"fn f(env: &&Env)", {"pub fn f(&self, env: &&Env)"}},
      // References stay; attributes and patterns of parameters stay.
      {"fn f(b: &Bytes, m: &mut Vec<u32>, mut x: i128, #[a] y: u8)",
       {"pub fn f(&self, b: &Bytes, m: &mut Vec<u32>, mut x: &i128, #[a] y: &u8)",
        "vec![&self.env, b.into_val(&self.env), m.into_val(&self.env), x.into_val(&self.env), "
        "y.into_val(&self.env)]"}},
      // Results: unpacked for the plain method, nested for `try_`.
      {"fn f() -> Result<u32, MyError>",
       {"pub fn f(&self,) -> u32 {",
        "pub fn try_f(&self,) -> ::core::result::Result<::core::result::Result<u32, <u32 as "
        "quorvan_sdk::TryFromVal<quorvan_sdk::Env, "
        "quorvan_sdk::Val>>::Error>, ::core::result::Result<MyError, quorvan_sdk::InvokeError>>"
        " {"}},
      {"fn f() -> Result<u32>",
       {"pub fn f(&self,) -> Result<u32> {", "<Result<u32> as quorvan_sdk::TryFromVal",
        "::core::result::Result<quorvan_sdk::Error, quorvan_sdk::InvokeError>>"}},
      // A name longer than a small symbol is made at run time, unchecked.
      {"fn transfer_from()",
       {"&{ quorvan_sdk::Symbol::new(&self.env, \"transfer_from\") }",
        "pub fn try_transfer_from("}},
      {"fn abcdefghi()", {"quorvan_sdk::Symbol::short(\"abcdefghi\")"}},
  };
  for (const Case& c : cases) {
    std::string trait = "trait T { " + std::string(c.fn) + "; }";
    Derived d = client_impl(trait);
    std::string out = compact(d.out);
    for (std::string_view e : c.expected)
      EXPECT_TRUE(contains(out, e)) << c.fn << "\n" << out << "\nwants " << e;
  }
}

TEST(ClientImpl, AttributesAndNameSpansOnBothMethods) {
  Derived d = client_impl("trait T { #[cfg(test)] /// Doc.\n fn run(env: Env); }");
  std::string out = compact(d.out);
  // The needle ends in `pub fn`, so it shows that both attributes stand directly before each
  // method, in source order.
  EXPECT_EQ(count(out, "#[cfg(test)] #[doc = \" Doc.\"] pub fn"), 2u) << out;
  // `run` as written (its own tree), `try_run` at its span.
  const TokenTree& ident = d.item.fns()[0].ident();
  const TokenStream& body = d.out[d.out.size() - 1].stream();
  std::vector<const TokenTree*> names;
  // Writing the bound as `i + 1 < size` keeps `body[i + 1]` in range and also holds for an empty
  // body, where `size() - 1` would wrap around.
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    if (body[i].is_ident("fn")) names.push_back(&body[i + 1]);
  }
  ASSERT_EQ(names.size(), 2u);
  // The plain method reuses the function's token, so the origin matches too; `try_run` is a new
  // token, for which only text and span are checked.
  EXPECT_EQ(names[0]->origin, ident.origin);
  EXPECT_EQ(names[0]->text, "run");
  EXPECT_EQ(names[1]->text, "try_run");
  EXPECT_EQ(names[1]->span, ident.span);
}

TEST(ClientImpl, FunctionsFromTraitsAndImplBlocks) {
  struct Case {
    std::string_view item;
    std::vector<std::string_view> methods;
  };
  // Which functions count depends on the item: the trait and the trait impl contribute theirs
  // whatever the visibility, the inherent impl only what is plain `pub`, so its `b` and
  // `pub(crate) fn c` are left out. In the first row the two names that start with `__` drop out
  // as well.
  const Case cases[] = {
      {"trait T { fn a(); fn __check_auth(env: Env); fn __x(); fn b() {} }",
       {"a", "try_a", "b", "try_b"}},
      {"impl S { pub fn a() {} fn b() {} pub(crate) fn c() {} }", {"a", "try_a"}},
      {"impl T for S { fn a() {} fn b() {} }", {"a", "try_a", "b", "try_b"}},
      // A raw name loses its `r#` in the `try_` method.
      {"trait T { fn r#loop(); }", {"r#loop", "try_loop"}},
  };
  for (const Case& c : cases) {
    Derived d = client_impl(c.item);
    // The lifetime `'a` is two tokens, a quote and a name: `#` and its group make 2, `impl<'a>` 5,
    // `C<'a>` 5 and the braces 1, which is 13 in total.
    ASSERT_EQ(d.out.size(), 13u) << c.item;  // #[allow(missing_docs)] impl < 'a > C < 'a > { ... }
    std::vector<std::string_view> names;
    const TokenStream& body = d.out.back().stream();
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
      if (body[i].is_ident("fn")) names.push_back(body[i + 1].text);
    }
    // Compares order as well: each plain method is followed at once by its `try_` twin.
    EXPECT_EQ(names, c.methods) << c.item;
  }
  // With no functions, an empty block.
  EXPECT_EQ(compact(client_impl("trait T {}").out),
            compact("#[allow(missing_docs)] impl<'a> C<'a> {}"));
}

TEST(ClientImpl, BadSymbolNamesLeaveTheirErrorInBothBodies) {
  // The symbol is made from the name as written, and the `#` of `r#type` is byte 35, outside the
  // allowed characters.
  Derived d = client_impl("trait T { fn r#type(); fn ok(); }");
  std::string out = compact(d.out);
  // This error sits in the method bodies and not in the shared error list. The block is therefore
  // still emitted, with one copy in `type` and one in `try_type`, and `ok` is unaffected.
  EXPECT_EQ(count(out,
                  "::core::compile_error!{\"symbol bad char: encountered 35, supported range "
                  "[a-zA-Z0-9_]\"}"),
            2u)
      << out;
  EXPECT_TRUE(contains(out, "pub fn try_type("));
  EXPECT_TRUE(contains(out, "Symbol::short(\"ok\")"));
}

TEST(ClientImpl, ParameterErrorsOfEveryFunctionReplaceTheBlock) {
  // `a` has a tuple pattern, `b` an underscore and `c` a receiver, none of which names an
  // argument. `d` is fine on its own but loses its methods along with the rest.
  Derived d = client_impl(
      "trait T { fn a(env: Env, (x, y): (u32, u32)); fn b(_: u32, ok: u32); fn c(&self); "
      "fn d(env: Env, good: u32); fn __e(_: u32); }");
  auto errors_of = [](const TokenStream& out) {
    std::vector<std::string> msgs;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // An error reads `compile_error`, `!`, then a group that holds the message, hence the offset
      // of two.
      if (out[i].is_ident("compile_error")) msgs.push_back(out[i + 2].stream()[0].value);
    }
    return msgs;
  };
  const std::string kMsg =
      "argument in this form is not supported, use simple named arguments only";
  // a, b and c each report once, in order; `__e` gets no methods, so no error.
  EXPECT_EQ(errors_of(d.out), (std::vector<std::string>{kMsg, kMsg, kMsg}));
  for (const TokenTree& t : d.out) EXPECT_FALSE(t.is_ident("impl"));
  // Each error covers the whole parameter.
  const std::vector<toolkit::FnArg>& a = d.item.fns()[0].inputs();
  // `a[0]` is the environment, so the tuple pattern is `a[1]`. `::core::compile_error!{...}` is
  // eight tokens, 0 to 7: the leading colon carries the parameter's first position and the closing
  // group its last.
  ASSERT_EQ(d.out[0].span, a[1].first());
  EXPECT_EQ(d.out[7].span, a[1].last());
}

TEST(ClientImpl, ClientNameIsMadeAnIdentifierOnlyForTheBlock) {
  EXPECT_THROW(client_impl("trait T { fn a(); }", "my-client"), toolkit::Panic);
  // Even a trait without functions yields a block, so its name is still needed.
  EXPECT_THROW(client_impl("trait T {}", "1Client"), toolkit::Panic);
  // When errors replace the block, the name is not needed.
  Derived d = client_impl("trait T { fn a(_: u32); }", "1Client");
  // The output starts with the `::` of `::core::compile_error!`, so the errors were returned
  // before the name was examined.
  EXPECT_TRUE(d.out.front().is_punct(':'));
}

}  // namespace
}  // namespace quorvan::macros
