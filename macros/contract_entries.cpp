// `#[contract]`: the contract type, its client type and its test registry.
// `#[contractclient]`: a client for the functions of a trait or impl block.
#include <cstdint>
#include <string>
#include <utility>

#include "macros/args.hpp"
#include "macros/derive_client.hpp"
#include "macros/entries.hpp"
#include "macros/syn_ext.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;

// The first compiler whose `BTreeMap::new` is a constant function.
constexpr std::uint32_t kConstBTreeMapNew = 66;
// The first whose clippy has `incompatible_msrv`, which the constant map trips in a crate
// that declares an older `rust-version` (an older clippy would not know the lint's name).
constexpr std::uint32_t kClippyIncompatibleMsrv = 78;

// The map from function name to function, behind a mutex, that the test
// environment calls a contract through. A function runs after the lock is
// released, so that it may call into a registry itself. Compilers without a
// constant `BTreeMap::new` get an `Option` of the map, filled on first use.
TokenStream registry_module(const TokenStream& crate_path, const TokenStream& reg,
                            std::uint32_t rustc_minor) {
  const bool const_map = rustc_minor >= kConstBTreeMapNew;
  TokenStream allow_msrv;
  if (rustc_minor >= kClippyIncompatibleMsrv) {
    allow_msrv = toolkit::quote("#[allow(clippy::incompatible_msrv)]");
  }
  return toolkit::quote(
      const_map
          ? "mod $reg {"
            "  use super::*;"
            "  extern crate std;"
            "  use std::sync::Mutex;"
            "  use std::collections::BTreeMap;"
            "  pub(crate) type F = $C::testutils::ContractFunctionF;"
            "  $allow_msrv"
            "  static FUNCS: Mutex<BTreeMap<&'static str, &'static F>> ="
            "      Mutex::new(BTreeMap::new());"
            "  pub(crate) fn register(name: &'static str, func: &'static F) {"
            "    FUNCS.lock().unwrap().insert(name, func);"
            "  }"
            "  pub(crate) fn call(name: &str, env: $C::Env, args: &[$C::Val]) ->"
            "      ::core::option::Option<$C::Val> {"
            "    let fopt: ::core::option::Option<&'static F> ="
            "        FUNCS.lock().unwrap().get(name).map(|f| f.clone());"
            "    fopt.map(|f| f(env, args))"
            "  }"
            "}"
          : "mod $reg {"
            "  use super::*;"
            "  extern crate std;"
            "  use std::sync::Mutex;"
            "  use std::collections::BTreeMap;"
            "  pub(crate) type F = $C::testutils::ContractFunctionF;"
            "  static FUNCS: Mutex<::core::option::Option<BTreeMap<&'static str, &'static F>>> ="
            "      Mutex::new(::core::option::Option::None);"
            "  pub(crate) fn register(name: &'static str, func: &'static F) {"
            "    FUNCS.lock().unwrap().get_or_insert_with(BTreeMap::new).insert(name, func);"
            "  }"
            "  pub(crate) fn call(name: &str, env: $C::Env, args: &[$C::Val]) ->"
            "      ::core::option::Option<$C::Val> {"
            "    let fopt: ::core::option::Option<&'static F> ="
            "        FUNCS.lock().unwrap().as_ref().and_then(|m| m.get(name)).map(|f| f.clone());"
            "    fopt.map(|f| f(env, args))"
            "  }"
            "}",
      {{"reg", reg}, {"C", crate_path}, {"allow_msrv", allow_msrv}});
}

}  // namespace

TokenStream expand_contract(const Invocation& inv) {
  auto args = read_contract_args(inv.args);
  if (!args) return toolkit::to_compile_errors(args.errors());
  auto item = toolkit::parse_struct(inv.item);
  if (!item) return toolkit::to_compile_errors(item.errors());

  const TokenStream crate_path = toolkit::to_tokens(args->crate_path);
  const toolkit::TokenTree& ident = item->ident;
  const std::string& type_name = ident.text;
  TokenStream reg{
      toolkit::ident_from_text("__" + toolkit::to_lower(type_name) + "_fn_set_registry")};

  TokenStream out = inv.item;
  toolkit::append(out, derive_client_type(crate_path, type_name, type_name + "Client"));
  toolkit::append(out, registry_module(crate_path, reg, inv.rustc_minor));
  toolkit::quote_into(
      out,
      "impl $C::testutils::ContractFunctionRegister for $T {"
      "  fn register(name: &'static str, func: &'static $reg::F) {"
      "    $reg::register(name, func);"
      "  }"
      "}"
      "#[doc(hidden)]"
      "impl $C::testutils::ContractFunctionSet for $T {"
      "  fn call(&self, func: &str, env: $C::Env, args: &[$C::Val]) ->"
      "      ::core::option::Option<$C::Val> {"
      "    $reg::call(func, env, args)"
      "  }"
      "}",
      {{"C", crate_path}, {"T", ident}, {"reg", reg}});
  return out;
}

TokenStream expand_contractclient(const Invocation& inv) {
  auto args = read_contract_client_args(inv.args);
  if (!args) return toolkit::to_compile_errors(args.errors());
  auto item = parse_has_fns_item(inv.item);
  if (!item) return toolkit::to_compile_errors(item.errors());

  const TokenStream crate_path = toolkit::to_tokens(args->crate_path);
  TokenStream out = inv.item;
  if (!args->impl_only)
    toolkit::append(out, derive_client_type(crate_path, item->name(), args->name));
  toolkit::append(out, derive_client_impl(crate_path, args->name, item->fns()));
  return out;
}

}  // namespace quorvan::macros
