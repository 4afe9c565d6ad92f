/*
 * Builds the Rust code through which a contract function is called with raw host values.
 * `derive_pub_fn` puts one function into a hidden module, where the slice and the extern entry
 * both end in `invoke_raw`, which converts the arguments, makes the call and converts the result.
 * The registration function refers to `invoke_raw_slice` in those modules by path, so both sides
 * take the module's name from `module_name`. Which input is the environment and which types are
 * accepted is decided by the helpers of the spec code.
 */
#include "macros/derive_fn.hpp"

#include <string>
#include <utility>

#include "macros/derive_spec_fn.hpp"
#include "macros/fn_attrs.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/sha256.hpp"

namespace quorvan::macros {

using toolkit::FnArg;
using toolkit::TokenStream;
using toolkit::TokenTree;

// Returns a view into the argument, whose text must outlive the result. `r#type` gives `type`; a
// text of fewer than two characters comes back as it is, because `substr(0, 2)` clips.
std::string_view unraw(std::string_view ident_text) {
  return ident_text.substr(0, 2) == "r#" ? ident_text.substr(2) : ident_text;
}

namespace {

// `__{name}`, the wrapper module of a function.
TokenTree module_name(const TokenTree& ident) {
  // `r#` has to go before the underscores are added: `__type` is an identifier, `__r#type` is not.
  return toolkit::ident_from_text("__" + std::string(unraw(ident.text)));
}

// How the wrapper hands its environment to the function. `&mut Env` gets a
// clone of its own to borrow mutably: `&env` would not compile there.
TokenStream env_arg(EnvParam env) {
  // Each piece brings its own comma, because the template sets `$env_arg` directly before the
  // converted arguments. A function without an environment must get neither.
  switch (env) {
    case EnvParam::None:
      return {};
    case EnvParam::Value:
      // The wrapper still borrows `env` to convert the arguments and the result, so it cannot give
      // the variable itself away.
      return toolkit::quote("env.clone(),");
    case EnvParam::Ref:
      return toolkit::quote("&env,");
    case EnvParam::RefMut:
      return toolkit::quote("&mut env.clone(),");
  }
  return {};
}

}  // namespace

// Walks the parameters after the environment and grows four lists in step, which the template
// expands into declarations, forwarded names, conversions and slice reads. For `increment(env:
// Env, value: u32)` `first` is 1, so `value` has n = 0, is declared as `arg_0` and is read from
// `args[0usize]`. Errors are gathered over all parameters and returned together.
toolkit::Result<TokenStream> derive_pub_fn(const TokenStream& crate_path, const TokenStream& call,
                                           const TokenTree& ident,
                                           const std::vector<toolkit::Attribute>& attrs,
                                           const std::vector<FnArg>& inputs,
                                           const TokenTree* trait_ident, std::string_view client,
                                           const toolkit::Type* output) {
  toolkit::Errors errors;
  const EnvParam env = env_param(inputs);
  const std::size_t first = first_spec_param(env);

  std::vector<TokenStream> raw_params, forwarded, converted, slice_args;
  for (std::size_t i = first; i < inputs.size(); ++i) {
    const FnArg& arg = inputs[i];
    const std::size_t n = i - first;
    if (arg.kind == toolkit::FnArgKind::Receiver) {
      errors.push_back(toolkit::error_over(arg.first(), arg.last(), "self argument not supported"));
      // Leaves the four lists one entry short, which has no effect: the recorded error ends the
      // function before the template is filled.
      continue;
    }
    // The hash rule counts parameters without the environment, hence `n` and not `i`.
    toolkit::Errors type_errors = spec_type_errors(arg.ty, param_admits_hash(ident, n));
    errors.insert(errors.end(), type_errors.begin(), type_errors.end());

    TokenTree name = toolkit::ident_from_text("arg_" + std::to_string(n));
    raw_params.push_back(toolkit::quote("$a: $C::Val", {{"a", name}, {"C", crate_path}}));
    forwarded.push_back({name});
    // At the parameter's type as written: a type without the conversion is
    // reported there.
    converted.push_back(toolkit::quote(
        "<_ as $C::unwrap::UnwrapOptimized>::unwrap_optimized("
        " <_ as $C::TryFromValForContractFn<$C::Env, $C::Val>>::try_from_val_for_contract_fn("
        " &env, &$a))",
        {{"a", name}, {"C", crate_path}}, toolkit::located_at(arg.ty.first())));
    slice_args.push_back(
        toolkit::quote("args[$i]", {{"i", toolkit::make_suffixed_int(n, "usize")}}));
  }
  if (!errors.empty()) return errors;

  TokenStream own_attrs = fn_attrs_for(attrs, FnAttrTarget::EntryPoint);
  // The result's conversion stands at the declared result type, if any.
  const toolkit::SpanId result_at =
      output != nullptr ? toolkit::located_at(output->first()) : toolkit::kCallSite;
  TokenStream into_val = toolkit::quote("<_ as $C::IntoVal<$C::Env, $C::Val>>::into_val",
                                        {{"C", crate_path}}, result_at);
  TokenStream use_trait;
  // Rust finds a trait's function through a path like `<Type>::name` only while the trait is in
  // scope.
  if (trait_ident != nullptr) use_trait = toolkit::quote("use super::$t;", {{"t", *trait_ident}});
  const std::string note =
      "use `" + std::string(client) + "::new(&env, &contract_id)." + ident.text + "` instead";

  // The slice entry compares the length before it indexes, so a wrong count panics with both
  // numbers instead of an index error. The generated functions are all deprecated, so their calls
  // to each other need `#[allow(deprecated)]`. With no parameters the lists leave `env,` behind,
  // which Rust accepts as a trailing comma.
  return toolkit::quote(
      "#[doc(hidden)]"
      " $attrs"
      " pub mod $mod {"
      "   use super::*;"
      "   #[deprecated(note = $note)]"
      "   pub fn invoke_raw(env: $C::Env, $($raw),*) -> $C::Val {"
      "     $use_trait"
      "     $into_val("
      "       #[allow(deprecated)] &$call($env_arg $($converted),*), &env)"
      "   }"
      "   #[deprecated(note = $note)]"
      "   pub fn invoke_raw_slice(env: $C::Env, args: &[$C::Val],) -> $C::Val {"
      "     if args.len() != $k {"
      "       ::core::panic!(\"invalid number of input arguments: {} expected, got {}\", $k,"
      "           args.len());"
      "     }"
      "     #[allow(deprecated)]"
      "     invoke_raw(env, $($slice),*)"
      "   }"
      "   #[deprecated(note = $note)]"
      "   #[cfg_attr(target_family = \"wasm\", export_name = $name)]"
      "   pub extern \"C\" fn invoke_raw_extern(env: $C::Env, $($raw),*) -> $C::Val {"
      "     #[allow(deprecated)]"
      "     invoke_raw(env, $($forwarded),*)"
      "   }"
      " }",
      {
          {"attrs", own_attrs},
          {"mod", module_name(ident)},
          {"note", toolkit::make_str_literal(note)},
          {"C", crate_path},
          {"raw", raw_params},
          {"use_trait", use_trait},
          {"into_val", into_val},
          {"call", call},
          {"env_arg", env_arg(env)},
          {"converted", converted},
          {"k", toolkit::make_suffixed_int(converted.size(), "usize")},
          {"slice", slice_args},
          {"name", toolkit::make_str_literal(ident.text)},
          {"forwarded", forwarded},
      });
}

// Collects one cfg, name and module per function, in step, and derives the start-up function's own
// name from the type, the trait and the function names. An empty `fns` still gives a function,
// with an empty body.
TokenStream derive_contract_function_registration_ctor(const TokenStream& crate_path,
                                                       const TokenStream& self_type,
                                                       const TokenTree* trait_ident,
                                                       const std::vector<Fn>& fns) {
  std::vector<TokenStream> cfgs, names, modules;
  std::string joined;
  for (const Fn& f : fns) {
    // `names` grows later in the same round, so it is empty for the first function only and the
    // text gets no leading comma: `init,increment`.
    if (!names.empty()) joined += ',';
    joined += f.ident().text;
    // A function that `cfg` switches off has no module to register.
    cfgs.push_back(fn_attrs_for(f.attrs(), FnAttrTarget::Registration));
    // The registered name keeps the `r#` of a raw identifier, while the module path beside it
    // drops it.
    names.push_back({toolkit::make_str_literal(f.ident().text)});
    modules.push_back({module_name(f.ident())});
  }

  // The self type without blanks, `::` made `__`. A type that a declarative macro names
  // through `$crate` counts as written from `crate`: the `$` would make the name no identifier.
  std::string type_text;
  for (char c : toolkit::print(self_type)) {
    if (c == ' ' || c == '$') continue;
    // Colons are replaced one by one, so `crate::Counter` becomes `crate__Counter`. Other
    // characters stay, and a `<` or `&` among them makes `ident_from_text` panic below.
    type_text += c == ':' ? '_' : c;
  }
  const std::string trait_text = trait_ident != nullptr ? trait_ident->text : "";
  // Two impl blocks of one type would get the same name from type and trait alone. The digest of
  // the function names keeps them apart as long as their lists differ.
  TokenTree ctor = toolkit::ident_from_text("__" + type_text + "_" + trait_text + "_" +
                                            toolkit::sha256_hex(joined) + "_ctor");

  // `$cfg` stands inside the repetition, directly before the statement, so it governs a single
  // registration and not the whole function.
  return toolkit::quote(
      "#[doc(hidden)]"
      " #[$C::reexports_for_macros::ctor::ctor]"
      " #[allow(non_snake_case)]"
      " fn $ctor() {"
      "   $($cfg <$T as $C::testutils::ContractFunctionRegister>::register("
      "     $name, #[allow(deprecated)] &$mod::invoke_raw_slice,);)*"
      " }",
      {{"C", crate_path},
       {"ctor", ctor},
       {"cfg", cfgs},
       {"T", self_type},
       {"name", names},
       {"mod", modules}});
}

}  // namespace quorvan::macros
