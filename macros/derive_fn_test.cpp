/*
 * Checks the generated wrappers and registration functions on small impl blocks. The wrapper tests
 * go through `wrapper_of`, which derives the first function of a block, or through `wrapper_text`,
 * which also expects success and returns compacted text. The registration tests call their derive
 * directly with all functions of a block. Expected code is compacted as well or written without
 * blanks, so spacing does not count; error tests compare positions together with messages.
 */
#include "macros/derive_fn.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/fns_testing.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::macros {
namespace {

using namespace fns_testing;

// The wrapper of the first function of `item`, called through `<super::Counter>::{name}` and
// named for the client CounterClient.
toolkit::Result<TokenStream> wrapper_of(const TokenStream& item, const char* trait = nullptr) {
  HasFnsItem parsed_item = parsed(item);
  std::vector<Fn> fns = parsed_item.fns();
  EXPECT_FALSE(fns.empty());
  // `EXPECT_FALSE` records the failure but goes on, and `front()` on an empty vector is undefined,
  // so the helper has to leave here.
  if (fns.empty()) return TokenStream{};
  const Fn& f = fns.front();
  // The call ends up inside the wrapper's module, one level below the type, which is why the path
  // starts with `super::`.
  TokenStream call = tokens("<super::Counter>::");
  call.push_back(f.ident());
  // Built in either case so that its address can be taken; without a trait the derive gets null
  // and not this empty identifier.
  TokenTree trait_ident = toolkit::make_ident(trait ? trait : "");
  return derive_pub_fn(tokens("quorvan_sdk"), call, f.ident(), f.attrs(), f.inputs(),
                       trait ? &trait_ident : nullptr, "CounterClient");
}

// A failed derive is reported here with its first message and gives an empty text, so the caller's
// own comparison fails too and no missing result is read.
std::string wrapper_text(const std::string& item, const char* trait = nullptr) {
  TokenStream ts = tokens(item);
  auto out = wrapper_of(ts, trait);
  EXPECT_TRUE(out.ok()) << item << ": " << (out.ok() ? "" : out.errors().front().message);
  return out.ok() ? compact(*out) : "";
}

TEST(DerivePubFn, WrapperModuleOfOneFunction) {
  // The full conversion of one parameter: the host value is tried first, then unwrapped. It
  // appears once in the expected module, inside `invoke_raw`, since the other two entries pass raw
  // values on.
  const std::string conv =
      "<_ as quorvan_sdk::unwrap::UnwrapOptimized>::unwrap_optimized(<_ as "
      "quorvan_sdk::TryFromValForContractFn<quorvan_sdk::Env, "
      "quorvan_sdk::Val>>::try_from_val_for_contract_fn(&env, &arg_0))";
  const std::string note =
      "#[deprecated(note = \"use `CounterClient::new(&env, &contract_id).increment` instead\")]";
  // Compares the module as a whole, so a token that is added, lost or moved fails the test. One
  // parameter besides the environment means `arg_0`, a length of `1usize` and the single index
  // `0usize`. The function's doc comment moves to the module as a `#[doc]` attribute.
  EXPECT_EQ(
      wrapper_text(
          "impl Counter { /// Adds.\n pub fn increment(env: Env, value: u32) -> u32 { value } }"),
      compact(
          "#[doc(hidden)] #[doc = \" Adds.\"] pub mod __increment { use super::*; " + note +
          " pub fn invoke_raw(env: quorvan_sdk::Env, arg_0: quorvan_sdk::Val) -> quorvan_sdk::Val {"
          " <_ as quorvan_sdk::IntoVal<quorvan_sdk::Env, quorvan_sdk::Val>>::into_val("
          " #[allow(deprecated)] &<super::Counter>::increment(env.clone(), " +
          conv + "), &env) }" + note +
          " pub fn invoke_raw_slice(env: quorvan_sdk::Env, args: &[quorvan_sdk::Val],) -> "
          "quorvan_sdk::Val { if args.len() != 1usize { ::core::panic!(\"invalid number of input "
          "arguments: {} expected, got {}\", 1usize, args.len()); }"
          " #[allow(deprecated)] invoke_raw(env, args[0usize]) }" +
          note +
          " #[cfg_attr(target_family = \"wasm\", export_name = \"increment\")]"
          " pub extern \"C\" fn invoke_raw_extern(env: quorvan_sdk::Env, arg_0: quorvan_sdk::Val) "
          "-> "
          "quorvan_sdk::Val { #[allow(deprecated)] invoke_raw(env, arg_0) } }"));
}

// Each row varies one aspect of the signature and lists just the fragments that this aspect
// changes; the full text is fixed by the test before.
TEST(DerivePubFn, EnvironmentFormsParameterCountsTraitsAndNames) {
  struct Case {
    std::string item;
    const char* trait;
    std::vector<std::string> present;
  };
  // The fragments are searched in compacted text and must be written without blanks: `&mut
  // env.clone()` appears as `&mutenv.clone()`.
  const std::vector<Case> cases = {
      {"impl C { pub fn f(env: &Env, v: u32) {} }", nullptr, {"::f(&env,<_as"}},
      {"impl C { pub fn f(env: &mut Env, v: u32) {} }", nullptr, {"::f(&mutenv.clone(),<_as"}},
      {"impl C { pub fn f(v: u32) {} }", nullptr, {"::f(<_as"}},
      // No parameter besides the environment.
      {"impl C { pub fn f(e: quorvan_sdk::Env) {} }",
       nullptr,
       {"fninvoke_raw(env:quorvan_sdk::Env,)->", "::f(env.clone(),),&env)", "!=0usize",
        "invoke_raw(env,)}", "fninvoke_raw_extern(env:quorvan_sdk::Env,)->"}},
      // Patterns are not looked at; each spec parameter becomes `arg_{i}`.
      {"impl C { pub fn f(env: Env, _: u32, (a, b): (u32, i64)) {} }",
       nullptr,
       {"(env:quorvan_sdk::Env,arg_0:quorvan_sdk::Val,arg_1:quorvan_sdk::Val)", "&arg_1))),&env)",
        "!=2usize", "invoke_raw(env,args[0usize],args[1usize])", "invoke_raw(env,arg_0,arg_1)"}},
      // A trait impl brings the trait into scope first.
      {"impl Contract for C { fn f(env: Env) {} }",
       "Contract",
       {"->quorvan_sdk::Val{usesuper::Contract;<_as"}},
      // A raw name: the module leaves out `r#`, the export name and the note keep it.
      {"impl C { pub fn r#type() {} }",
       nullptr,
       {"pubmod__type{", "export_name=\"r#type\"", "new(&env,&contract_id).r#type`instead"}},
      // Names over 32 bytes are the spec's concern only.
      {"impl C { pub fn " + std::string(40, 'f') + "() {} }",
       nullptr,
       {"export_name=\"" + std::string(40, 'f') + "\""}},
      {"impl C { pub fn __check_auth(env: Env, h: Hash<32>) {} }",
       nullptr,
       {"pubmod____check_auth{"}},
  };
  for (const Case& c : cases) {
    std::string text = wrapper_text(c.item, c.trait);
    for (const std::string& p : c.present)
      EXPECT_NE(text.find(p), std::string::npos) << p << " in " << text;
    // Checked for each row in both directions: the `use` line has to be there with a trait and
    // absent without one.
    EXPECT_EQ(text.find("usesuper::Contract;") != std::string::npos, c.trait != nullptr) << text;
  }
}

// The receiver stands first, so no environment is recognized and all four inputs are treated as
// parameters. `&self`, `&u32` and the hash are refused, the last because `f` is not
// `__check_auth`; `env` adds no error. All three errors come back from one call, in the order of
// the parameters.
TEST(DerivePubFn, ReceiversAndUnmappableTypesAreErrors) {
  const std::string kHash =
      "Hash<N> can only be used in contexts where there is a guarantee that the hash has been "
      "sourced from a secure cryptographic hash function";
  TokenStream ts = tokens("impl C { pub fn f(&self, env: Env, a: &u32, b: Hash<32>) {} }");
  auto out = wrapper_of(ts);
  ASSERT_FALSE(out.ok());
  // The first `&` belongs to `&self`, so the error for `&u32` starts at the occurrence with index
  // 1.
  EXPECT_EQ(
      show(out.errors()),
      (std::vector<std::string>{
          show(toolkit::error_over(span_of(ts, "&"), span_of(ts, "self"),
                                   "self argument not supported")),
          show(toolkit::error_over(span_of(ts, "&", 1), span_of(ts, "u32"), "unsupported type")),
          show(toolkit::error_over(span_of(ts, "Hash"), span_of(ts, ">"), kHash)),
      }));
}

// Compares the complete start-up function, including its name. The digest is computed from the
// names written out here, which shows what goes into it: they are joined by commas, in source
// order, and a raw name keeps its `r#`. Without a trait two underscores stand between the type and
// the digest.
TEST(RegistrationCtor, RegistersEveryFunctionUnderItsName) {
  struct Case {
    std::string self_type;
    const char* trait;
    std::string item;
    std::string want;
  };
  // The part of a registration between the self type and the function's name, the same in each
  // expected call.
  const std::string reg = "as quorvan_sdk::testutils::ContractFunctionRegister>::register(";
  const std::vector<Case> cases = {
      {"Counter", nullptr, "impl Counter { pub fn init() {} pub fn increment() {} }",
       "#[doc(hidden)] #[quorvan_sdk::reexports_for_macros::ctor::ctor] #[allow(non_snake_case)] "
       "fn __Counter__" +
           toolkit::sha256_hex("init,increment") + "_ctor() { <Counter " + reg +
           "\"init\", #[allow(deprecated)] &__init::invoke_raw_slice,); <Counter " + reg +
           "\"increment\", #[allow(deprecated)] &__increment::invoke_raw_slice,); }"},
      {"crate::Counter", "Token",
       "impl Token for crate::Counter { fn increment() {} fn r#type() {} }",
       "#[doc(hidden)] #[quorvan_sdk::reexports_for_macros::ctor::ctor] #[allow(non_snake_case)] "
       "fn __crate__Counter_Token_" +
           toolkit::sha256_hex("increment,r#type") + "_ctor() { <crate::Counter " + reg +
           "\"increment\", #[allow(deprecated)] &__increment::invoke_raw_slice,); "
           "<crate::Counter " +
           reg + "\"r#type\", #[allow(deprecated)] &__type::invoke_raw_slice,); }"},
      // A self type from a declarative macro's `$crate` is named as from `crate`.
      {"$crate::Counter", nullptr, "impl Counter { pub fn get() {} }",
       "#[doc(hidden)] #[quorvan_sdk::reexports_for_macros::ctor::ctor] #[allow(non_snake_case)] "
       "fn __crate__Counter__" +
           toolkit::sha256_hex("get") + "_ctor() { <$crate::Counter " + reg +
           "\"get\", #[allow(deprecated)] &__get::invoke_raw_slice,); }"},
      {"Counter", nullptr, "impl Counter { }",
       "#[doc(hidden)] #[quorvan_sdk::reexports_for_macros::ctor::ctor] #[allow(non_snake_case)] "
       "fn __Counter__" +
           toolkit::sha256_hex("") + "_ctor() { }"},
  };
  for (const Case& c : cases) {
    TokenStream ts = tokens(c.item);
    HasFnsItem item = parsed(ts);
    TokenTree trait_ident = toolkit::make_ident(c.trait ? c.trait : "");
    // `$crate` reaches the macros as one identifier.
    TokenStream self_type = tokens(c.self_type);
    // `tokens` yields `$` and `crate` separately. Dropping the first and replacing the second
    // leaves one identifier, followed by `::Counter` unchanged.
    if (self_type.front().is_punct('$')) {
      self_type.erase(self_type.begin());
      self_type.front() = toolkit::make_ident("$crate");
    }
    TokenStream out = derive_contract_function_registration_ctor(
        tokens("quorvan_sdk"), self_type, c.trait ? &trait_ident : nullptr, item.fns());
    EXPECT_EQ(compact(out), compact(c.want)) << c.item;
  }
  // The order of the functions is part of the name.
  TokenStream a = tokens("impl C { pub fn init() {} pub fn increment() {} }");
  // The same two functions in the opposite order, so the joined text is `increment,init` instead
  // of `init,increment`.
  TokenStream b = tokens("impl C { pub fn increment() {} pub fn init() {} }");
  HasFnsItem ia = parsed(a), ib = parsed(b);
  // The first 120 characters end inside the digest. The registrations in the body are swapped as
  // well, but they come later and cannot cause the difference.
  EXPECT_NE(compact(derive_contract_function_registration_ctor(tokens("c"), tokens("C"), nullptr,
                                                               ia.fns()))
                .substr(0, 120),
            compact(derive_contract_function_registration_ctor(tokens("c"), tokens("C"), nullptr,
                                                               ib.fns()))
                .substr(0, 120));
}

// These types keep characters such as `<`, `&` or `(` when the name is built: `Counter<T>` would
// start it with `__Counter<T>_`, which is no identifier.
TEST(RegistrationCtor, SelfTypesThatMakeNoIdentifierPanic) {
  for (const char* self_type : {"Counter<T>", "&Counter", "(A, B)"}) {
    TokenStream ts = tokens("impl C { pub fn f() {} }");
    HasFnsItem item = parsed(ts);
    // The derived tokens are dropped, as only the panic's message matters. It is matched in part,
    // which leaves the rest of its wording open.
    std::string message = panic_message([&] {
      derive_contract_function_registration_ctor(tokens("c"), tokens(self_type), nullptr,
                                                 item.fns());
    });
    EXPECT_NE(message.find("is not a valid identifier"), std::string::npos)
        << self_type << ": " << message;
  }
}

}  // namespace
}  // namespace quorvan::macros
