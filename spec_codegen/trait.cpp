/*
 * Builds the contract trait by filling parallel lists of names, inputs and results, one element
 * per function, and letting a single quote template repeat over them together. Spec names pass
 * through unwrap_text and then the identifier check, and types come from generate_type_ident, so a
 * bad name panics before the trait is put together.
 */
#include "spec_codegen/trait.hpp"

#include <utility>

#include "macros/sdk.hpp"
#include "spec_codegen/types.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::spec_codegen {

namespace {

using toolkit::TokenStream;

template <std::uint32_t N>
toolkit::TokenTree name_ident(const xdr::StringM<N>& name) {
  return toolkit::ident_from_text(unwrap_text(name.to_utf8_string()));
}

}  // namespace

TokenStream generate_trait(std::string_view name,
                           const std::vector<const xdr::ScSpecFunctionV0*>& fns) {
  std::vector<TokenStream> fn_names, fn_inputs, fn_results;
  fn_names.reserve(fns.size());
  fn_inputs.reserve(fns.size());
  fn_results.reserve(fns.size());
  for (const xdr::ScSpecFunctionV0* f : fns) {
    fn_names.push_back({name_ident(f->name.value)});
    std::vector<TokenStream> inputs, types;
    inputs.reserve(f->inputs.size());
    types.reserve(f->inputs.size());
    for (const auto& input : f->inputs) {
      inputs.push_back({name_ident(input.name)});
      types.push_back(generate_type_ident(input.type_));
    }
    // The comma is a separator here: inputs a and b give `a: u32, b: i64`, and no inputs give an
    // empty stream.
    fn_inputs.push_back(toolkit::quote("$($input: $ty),*",
                                       {{"input", std::move(inputs)}, {"ty", std::move(types)}}));
    auto result = f->outputs.to_option();
    // A function without a result still adds an empty stream, so that an index means the same
    // function in the three lists.
    fn_results.push_back(result ? toolkit::quote("-> $ty", {{"ty", generate_type_ident(*result)}})
                                : TokenStream{});
  }
  return toolkit::quote("pub trait $Trait { $(fn $name(env: $C::Env, $inputs) $result;)* }",
                        {{"Trait", toolkit::ident_from_text(name)},
                         {"C", toolkit::make_ident(macros::sdk::kCrateName)},
                         {"name", std::move(fn_names)},
                         {"inputs", std::move(fn_inputs)},
                         {"result", std::move(fn_results)}});
}

}  // namespace quorvan::spec_codegen
