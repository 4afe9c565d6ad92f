#include "macros/fn_entries.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "macros/args.hpp"
#include "macros/derive_fn.hpp"
#include "macros/derive_spec_fn.hpp"
#include "macros/entries.hpp"
#include "macros/sdk.hpp"
#include "macros/syn_ext.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

using toolkit::TokenStream;
using toolkit::TokenTree;

namespace {

// The type inside any invisible groups: a self type that a declarative macro
// forwards as a `$t:ty` fragment is the type the user wrote.
const toolkit::Type& ungrouped(const toolkit::Type& type) {
  const toolkit::Type* t = &type;
  while (t->kind == toolkit::TypeKind::Group) t = &t->elem();
  return *t;
}

}  // namespace

TokenStream fn_call_path(const toolkit::Type& written_self_type, const TokenTree& ident) {
  const toolkit::Type& self_type = ungrouped(written_self_type);
  TokenStream ty = toolkit::to_tokens(self_type);
  // A qualified type such as `<T as Trait>::X` is not plain: its first segment is not what its
  // tokens begin with, so the root tests below must not see it.
  const bool plain_path = self_type.kind == toolkit::TypeKind::Path && !self_type.qself &&
                          !self_type.path.segments.empty();
  std::string_view root = plain_path ? std::string_view(self_type.path.segments.front().ident->text)
                                     : std::string_view();
  TokenStream base;
  if (plain_path && (self_type.path.leading_colon || root == "crate" || root == "$crate")) {
    base = std::move(ty);
  } else if (plain_path && root == "self") {
    base.push_back(toolkit::make_ident("super"));
    // Skips exactly one token, the leading `self`: `self::m::Counter` becomes `super::m::Counter`.
    base.insert(base.end(), ty.begin() + 1, ty.end());
  } else {
    base = toolkit::quote("super::$ty", {{"ty", ty}});
  }
  return toolkit::quote("<$base>::$ident", {{"base", base}, {"ident", ident}});
}

std::string client_name(const toolkit::Type& written_self_type) {
  const toolkit::Type& self_type = ungrouped(written_self_type);
  if (self_type.kind != toolkit::TypeKind::Path || self_type.path.segments.empty()) return "Client";
  return self_type.path.segments.back().ident->text + "Client";
}

std::string type_text(const TokenStream& type) {
  // `$crate` has no spelling that parses back from text; an inherent impl block stands in the
  // type's own crate, where `$crate` is `crate`.
  std::string text = toolkit::print(type);
  for (std::size_t at = text.find("$crate"); at != std::string::npos;
       at = text.find("$crate", at)) {
    // Only the `$` goes. The next search starts at the same place, where `crate` now stands, so it
    // moves on and the loop ends.
    text.erase(at, 1);
  }
  return text;
}

TokenStream expand_contractspecfn(const Invocation& inv) {
  auto args = read_contract_spec_args(inv.args);
  if (!args) return toolkit::to_compile_errors(args.errors());
  auto item = parse_has_fns_item(inv.item);
  if (!item) return toolkit::to_compile_errors(item.errors());

  const TokenStream target = toolkit::to_tokens(args->name);
  const bool export_ = args->export_.value_or(true);
  TokenStream out = inv.item;
  // Entries are held apart until every function has succeeded, so a failure in the second function
  // leaves no entry of the first in the output.
  TokenStream derived;
  for (const Fn& f : item->fns()) {
    auto spec =
        derive_fn_spec(target, f.ident(), f.attrs(), f.inputs(), f.declared_output(), export_);
    if (!spec) {
      toolkit::append(out, toolkit::to_compile_errors(spec.errors()));
      return out;
    }
    toolkit::append(derived, *spec);
  }
  toolkit::append(out, derived);
  return out;
}

TokenStream expand_contractimpl(const Invocation& inv) {
  auto args = read_contract_impl_args(inv.args);
  if (!args) return toolkit::to_compile_errors(args.errors());
  const TokenStream crate_path = toolkit::to_tokens(args->crate_path);
  const std::string crate_path_text = toolkit::print(crate_path);

  auto impl = toolkit::parse_impl(inv.item);
  if (!impl) return toolkit::to_compile_errors(impl.errors());

  const TokenTree* trait_ident = impl->trait_path ? impl->trait_path->get_ident() : nullptr;
  const TokenStream self_type = toolkit::to_tokens(impl->self_ty);
  const std::string self_type_text = type_text(self_type);
  const std::string client = client_name(impl->self_ty);
  std::vector<Fn> fns;
  for (const toolkit::AssocItem* m : impl_pub_methods(*impl)) fns.emplace_back(*m);

  TokenStream wrappers;
  for (const Fn& f : fns) {
    auto wrapper = derive_pub_fn(crate_path, fn_call_path(impl->self_ty, f.ident()), f.ident(),
                                 f.attrs(), f.inputs(), trait_ident, client,
                                 f.declared_output() ? &*f.declared_output() : nullptr);
    if (!wrapper) {
      TokenStream out = toolkit::to_tokens(*impl);
      toolkit::append(out, toolkit::to_compile_errors(wrapper.errors()));
      return out;
    }
    toolkit::append(wrappers, *wrapper);
  }

  TokenStream out = toolkit::quote(
      "#[$C::contractclient(crate_path = $crate_path, name = $client, impl_only = true)]"
      " #[$C::contractspecfn(name = $self_type)]",
      {{"C", crate_path},
       {"crate_path", toolkit::make_str_literal(crate_path_text)},
       {"client", toolkit::make_str_literal(client)},
       {"self_type", toolkit::make_str_literal(self_type_text)}});
  toolkit::append(out, toolkit::to_tokens(*impl));
  toolkit::append(out, wrappers);
  toolkit::append(
      out, derive_contract_function_registration_ctor(crate_path, self_type, trait_ident, fns));
  return out;
}

}  // namespace quorvan::macros
