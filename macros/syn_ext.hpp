// Trait and impl blocks seen as lists of contract functions, and the
// parameter and result helpers of the client methods.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// One contract function: views into the method it was taken from, which must
// outlive it.
class Fn {
 public:
  // Views of `method`'s name, attributes and signature.
  explicit Fn(const toolkit::AssocItem& method) : method_(&method) {}

  // The function's name identifier.
  const toolkit::TokenTree& ident() const { return method_->sig.ident; }
  // All outer attributes of the method, in source order (docs included).
  const std::vector<toolkit::Attribute>& attrs() const { return method_->attrs; }
  // The whole parameter list as written, receiver and environment included.
  const std::vector<toolkit::FnArg>& inputs() const { return method_->sig.inputs; }
  // The declared return type, if any, as written.
  const std::optional<toolkit::Type>& declared_output() const { return method_->sig.output; }

  // The client's result type: the success type of a declared `Result<T, E>`,
  // else the declared type, else `()`.
  toolkit::TokenStream output() const;
  // Where that type is written: the call site's resolution located at its
  // first token, or the call site when no result is declared.
  toolkit::SpanId output_at() const;

  // The result type of the client's `try_` method:
  // `Result<Result<OK, <OK as C::TryFromVal<C::Env, C::Val>>::Error>,
  //  Result<ERR, C::InvokeError>>`, where OK and ERR come from a declared
  // `Result<T, E>` (else OK is the declared type or `()`, ERR `C::Error`).
  // Its own tokens stand at OK as written, with the call site's resolution.
  toolkit::TokenStream try_output(const toolkit::TokenStream& crate_path) const;

 private:
  const toolkit::AssocItem* method_;
};

// An item that carries contract functions: a trait or an impl block, parsed
// without its outer attributes and visibility.
struct HasFnsItem {
  enum class Kind { Trait, Impl };
  Kind kind = Kind::Impl;
  toolkit::ItemTrait trait_item;  // kind == Trait
  toolkit::ItemImpl impl;         // kind == Impl

  // The trait's name, or the printed tokens of the impl block's self type.
  std::string name() const;
  // The contract functions, in source order (views into this item).
  std::vector<Fn> fns() const;
};

// Parses an attribute macro's item: outer attributes and an optional `pub`
// (both dropped), then `trait ...` or `impl ...`; anything else fails with
// "expected `trait` or `impl`" at the token in their place.
toolkit::Result<HasFnsItem> parse_has_fns_item(const toolkit::TokenStream& tokens);

// The methods of an impl block that are contract functions, in source order:
// every method of a trait implementation, else the methods declared exactly
// `pub`.
std::vector<const toolkit::AssocItem*> impl_pub_methods(const toolkit::ItemImpl& impl);

// Every method of a trait, with or without a default body, in source order.
std::vector<const toolkit::AssocItem*> trait_methods(const toolkit::ItemTrait& trait_item);

// The name of a parameter written as a plain name (`x`, `mut x`, `ref x`);
// any other parameter is an error at the whole parameter.
toolkit::Result<toolkit::TokenTree> fn_arg_ident(const toolkit::FnArg& arg);

// A copy of `arg` whose type, when it is no reference, is made a shared
// reference to it (`x: u32` becomes `x: &u32`). References and receivers
// come back unchanged.
toolkit::FnArg fn_arg_make_ref(const toolkit::FnArg& arg);

// The success and error types of a type `...::Result<T, E>` with exactly
// two type arguments; nothing for any other type.
std::optional<std::pair<toolkit::Type, toolkit::Type>> unpack_result(const toolkit::Type& type);

}  // namespace quorvan::macros
