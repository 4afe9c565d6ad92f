/*
 * Builds the Rust source of a contract client as token streams. `derive_client_type` fills a fixed
 * template with the struct, its constructor and its builders, while `derive_client_impl` runs over
 * the contract's functions and collects what `client_methods` returns for them. One error list is
 * shared by that whole run, and a single entry in it swaps the impl block for compile errors. The
 * two templates depend on each other: the builders fill hidden fields such as `set_auths` and
 * `mock_all_auths`, and the generated methods read them by the same names just before the call.
 */
#include "macros/derive_client.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "macros/derive_spec_fn.hpp"
#include "macros/fn_attrs.hpp"
#include "macros/sdk.hpp"
#include "macros/symbol.hpp"
#include "toolkit/error.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/literal.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/syntax.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;
using toolkit::TokenTree;

// ---------------------------------------------------------------------------
// The client type

// The documentation of a builder, one `#[doc = r"..."]` per line.
TokenStream doc_lines(std::initializer_list<std::string_view> lines) {
  TokenStream out;
  for (std::string_view line : lines) {
    // The literal is raw and has no `#` guards, so a line may hold backticks and backslashes as
    // they are, but a double quote inside it would end the literal early.
    std::string text = "r\"";
    text += line;
    text += '"';
    toolkit::quote_into(out, "#[doc = $line]", {{"line", toolkit::make_verbatim_literal(text)}});
  }
  return out;
}

constexpr std::string_view kSeeSetAuths =
    " See `quorvan_sdk::Env::set_auths` for more details and examples.";

// ---------------------------------------------------------------------------
// The client methods

// The function's name without a raw identifier's `r#`.
std::string_view plain_name(const TokenTree& ident) {
  std::string_view text = ident.text;
  // `r#loop` gives `loop` and `hello` stays whole. The result is a view into the token's own text,
  // so it is valid only while `ident` lives.
  if (text.substr(0, 2) == "r#") text.remove_prefix(2);
  return text;
}

// The two methods of one function, or nothing when it gets none; the errors
// of its parameters go to `errors`.
TokenStream client_methods(const TokenStream& crate_path, const Fn& fn, toolkit::Errors& errors) {
  const TokenTree& ident = fn.ident();
  // Leaving before the parameters are looked at means that a function such as `__check_auth`
  // cannot add parameter errors either.
  if (ident.text.substr(0, 2) == "__") return {};

  const std::vector<toolkit::FnArg>& inputs = fn.inputs();
  std::vector<TokenStream> params;
  std::vector<TokenStream> args;
  // Starts behind a leading environment parameter, since the method takes the environment from
  // `self.env`: `(env: Env, a: u32)` handles only `a`, whereas `(a: u32, env: Env)` handles both.
  for (std::size_t i = first_spec_param(env_param(inputs)); i < inputs.size(); ++i) {
    auto name = fn_arg_ident(inputs[i]);
    if (name) {
      // At the parameter's type as written: a type without the conversion is
      // reported there.
      args.push_back(toolkit::quote("$a.into_val(&self.env)", {{"a", *name}},
                                    toolkit::located_at(inputs[i].ty.first())));
    } else {
      for (auto& e : name.errors()) errors.push_back(std::move(e));
    }
    // Parameters are taken by reference: `a: u32` turns into `a: &u32`, and a type that is already
    // a reference stays as it is.
    params.push_back(toolkit::to_tokens(fn_arg_make_ref(inputs[i])));
  }

  // Errors replace every method, so none is built once there are any.
  if (!errors.empty()) return {};

  // A name that is no small symbol leaves its error in both bodies.
  TokenStream sym = short_or_long(crate_path, toolkit::quote("&self.env"),
                                  toolkit::make_str_literal(ident.text, ident.span));

  // Both methods carry the same attributes, so a `#[cfg(...)]` on the function switches the pair
  // on or off together.
  TokenStream attrs = fn_attrs_for(fn.attrs(), FnAttrTarget::EntryPoint);

  // The call converts the result: it stands at the result's type as written
  // (the success type of a declared `Result`).
  const toolkit::SpanId result_at = fn.output_at();

  TokenStream out;
  // Emits one method; only its name, return type and the `Env` function it calls differ between
  // the two uses. Outside a contract the generated body snapshots the auth manager before it
  // applies the client's settings and puts the snapshot back after the call, so the order of these
  // steps matters. Inside a contract `old_auth_manager` is `None` and nothing is restored.
  auto method = [&](TokenStream name, TokenStream output, std::string_view invoke) {
    toolkit::quote_into(
        out,
        "$attrs "
        "pub fn $name(&self, $($params),*) -> $output {"
        "  use ::core::ops::Not;"
        "  let old_auth_manager = self.env.in_contract().not()"
        "      .then(|| self.env.host().snapshot_auth_manager().unwrap());"
        "  {"
        "    if let ::core::option::Option::Some(set_auths) = self.set_auths {"
        "        self.env.set_auths(set_auths); }"
        "    if let ::core::option::Option::Some(mock_auths) = self.mock_auths {"
        "        self.env.mock_auths(mock_auths); }"
        "    if self.mock_all_auths {"
        "      if self.allow_non_root_auth { self.env.mock_all_auths_allowing_non_root_auth(); }"
        "      else { self.env.mock_all_auths(); }"
        "    }"
        "  }"
        "  use $C::{IntoVal, FromVal};"
        "  let res = self.env.$invoke(&self.address, &$sym,"
        "      $C::vec![&self.env, $($args),*],);"
        "  if let ::core::option::Option::Some(old_auth_manager) = old_auth_manager {"
        "    self.env.host().set_auth_manager(old_auth_manager).unwrap();"
        "  }"
        "  res"
        "}",
        {
            {"attrs", attrs},
            {"name", std::move(name)},
            {"params", params},
            {"output", std::move(output)},
            {"C", crate_path},
            {"invoke", toolkit::make_ident(invoke, result_at)},
            {"sym", sym},
            {"args", args},
        });
  };
  // The function's own token serves as the name, which keeps a raw `r#loop` raw. For a declared
  // `Result<u32, MyError>` the return type is `u32`.
  method({ident}, fn.output(), sdk::kEnvInvokeContract);
  // The prefix goes on the bare name, because `try_r#loop` would be no identifier; the new token
  // points at the original name.
  method({toolkit::ident_from_text("try_" + std::string(plain_name(ident)), ident.span)},
         fn.try_output(crate_path), sdk::kEnvTryInvokeContract);
  return out;
}

}  // namespace

// Each builder returns a new client and leaves its receiver untouched. `set_auths` and
// `mock_auths` keep each other's list, so the two can be chained in either order, and both switch
// the mock-all flags off. The two mock-all builders clear both lists, so in a chain the last call
// decides whether lists or mock-all apply.
TokenStream derive_client_type(const TokenStream& crate_path, std::string_view contract_name,
                               std::string_view client_name) {
  std::string doc(client_name);
  doc += " is a client for calling the contract defined in ";
  // The name is quoted here and the finished sentence is escaped again as a literal, so `Counter`
  // shows up as `\"Counter\"` in the emitted token.
  doc += toolkit::quote_string(contract_name);
  doc += '.';

  TokenStream set_auths_doc = doc_lines({
      " Set authorizations in the environment which will be consumed by",
      " contracts when they invoke `Address::require_auth` or",
      " `Address::require_auth_for_args` functions.",
      "",
      " Requires valid signatures for the authorization to be successful.",
      " To mock auth without requiring valid signatures, use `mock_auths`.",
      "",
      kSeeSetAuths,
  });
  TokenStream mock_auths_doc = doc_lines({
      " Mock authorizations in the environment which will cause matching invokes",
      " of `Address::require_auth` and `Address::require_auth_for_args` to",
      " pass.",
      "",
      kSeeSetAuths,
  });
  TokenStream mock_all_auths_doc = doc_lines({
      " Mock all calls to the `Address::require_auth` and",
      " `Address::require_auth_for_args` functions in invoked contracts,",
      " having them succeed as if authorization was provided.",
      "",
      " See `quorvan_sdk::Env::mock_all_auths` for more details and",
      " examples.",
  });
  TokenStream non_root_doc = doc_lines({
      " A version of `mock_all_auths` that allows authorizations that",
      " are not present in the root invocation.",
      "",
      " Refer to `mock_all_auths` documentation for details and",
      " prefer using `mock_all_auths` unless non-root authorization is",
      " required.",
      "",
      " See `quorvan_sdk::Env::mock_all_auths_allowing_non_root_auth`",
      " for more details and examples.",
  });

  // The two lists are held as borrowed slices with lifetime `'a`, so the client cannot outlive
  // them. The four settings have no `pub`, so the impl block that reads them has to be emitted
  // into the same module or one below it.
  return toolkit::quote(
      "#[doc = $doc]"
      "pub struct $Client<'a> {"
      "  #[allow(missing_docs)] pub env: $C::Env,"
      "  #[allow(missing_docs)] pub address: $C::Address,"
      "  #[doc(hidden)] set_auths: ::core::option::Option<&'a"
      "      [$C::xdr::QuorvanAuthorizationEntry]>,"
      "  #[doc(hidden)] mock_auths: ::core::option::Option<&'a [$C::testutils::MockAuth<'a>]>,"
      "  #[doc(hidden)] mock_all_auths: bool,"
      "  #[doc(hidden)] allow_non_root_auth: bool,"
      "}"
      "impl<'a> $Client<'a> {"
      "  #[allow(missing_docs)]"
      "  pub fn new(env: &$C::Env, address: &$C::Address) -> Self {"
      "    Self {"
      "      env: env.clone(), address: address.clone(), set_auths: ::core::option::Option::None,"
      "          mock_auths: ::core::option::Option::None,"
      "      mock_all_auths: false, allow_non_root_auth: false,"
      "    }"
      "  }"
      "  $set_auths_doc"
      "  pub fn set_auths(&self, auths: &'a [$C::xdr::QuorvanAuthorizationEntry]) -> Self {"
      "    Self {"
      "      env: self.env.clone(), address: self.address.clone(), set_auths:"
      "          ::core::option::Option::Some(auths),"
      "      mock_auths: self.mock_auths.clone(), mock_all_auths: false,"
      "      allow_non_root_auth: false,"
      "    }"
      "  }"
      "  $mock_auths_doc"
      "  pub fn mock_auths(&self, mock_auths: &'a [$C::testutils::MockAuth<'a>]) -> Self {"
      "    Self {"
      "      env: self.env.clone(), address: self.address.clone(),"
      "      set_auths: self.set_auths.clone(), mock_auths:"
      "          ::core::option::Option::Some(mock_auths),"
      "      mock_all_auths: false, allow_non_root_auth: false,"
      "    }"
      "  }"
      "  $mock_all_auths_doc"
      "  pub fn mock_all_auths(&self) -> Self {"
      "    Self {"
      "      env: self.env.clone(), address: self.address.clone(), set_auths:"
      "          ::core::option::Option::None,"
      "      mock_auths: ::core::option::Option::None, mock_all_auths: true, allow_non_root_auth:"
      "          false,"
      "    }"
      "  }"
      "  $non_root_doc"
      "  pub fn mock_all_auths_allowing_non_root_auth(&self) -> Self {"
      "    Self {"
      "      env: self.env.clone(), address: self.address.clone(), set_auths:"
      "          ::core::option::Option::None,"
      "      mock_auths: ::core::option::Option::None, mock_all_auths: true, allow_non_root_auth:"
      "          true,"
      "    }"
      "  }"
      "}",
      {
          {"doc", toolkit::make_str_literal(doc)},
          {"Client", toolkit::ident_from_text(client_name)},
          {"C", crate_path},
          {"set_auths_doc", set_auths_doc},
          {"mock_auths_doc", mock_auths_doc},
          {"mock_all_auths_doc", mock_all_auths_doc},
          {"non_root_doc", non_root_doc},
      });
}

TokenStream derive_client_impl(const TokenStream& crate_path, std::string_view client_name,
                               const std::vector<Fn>& fns) {
  toolkit::Errors errors;
  TokenStream methods;
  // Every function is visited even after an error has been found, so that its parameter errors
  // join the list; from then on the methods come back empty.
  for (const Fn& fn : fns) toolkit::append(methods, client_methods(crate_path, fn, errors));
  // This comes before the client name is turned into an identifier, so a bad name cannot hide the
  // parameter errors behind a panic.
  if (!errors.empty()) return toolkit::to_compile_errors(errors);
  // A method has the function's documentation; the functions of a trait impl usually have
  // theirs on the trait only.
  return toolkit::quote("#[allow(missing_docs)] impl<'a> $Client<'a> { $methods }",
                        {{"Client", toolkit::ident_from_text(client_name)}, {"methods", methods}});
}

}  // namespace quorvan::macros
