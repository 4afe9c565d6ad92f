// The Rust syntax parser, over token trees.
//
// Every `parse_*` function reads a whole stream as one node: trees left over
// give "unexpected token" at the first of them. A tree that cannot be taken
// gives "expected X" at that tree; a stream that ends early gives
// "unexpected end of input, expected X" at the last tree of the stream (or of
// the enclosing group, at the group), or at the call site when the stream is
// empty. Nesting deeper than kMaxNestingDepth levels gives kNestingTooDeep at
// the tree that opens the first level past the bound. A level is a group
// inside a type, bound, path or pattern, a `<...>` argument list, or the type
// after `&`, `*const`, `*mut` or `->`; the item's own groups (body, fields,
// parameters, attribute brackets) are none. The parser never throws for bad
// input.
//
// Function bodies stay unparsed trees; expressions are read only as far as
// finding where they end. `<` `>` of generics are single puncts, so `>>`,
// `>=` and `>>=` after generics close them one `>` at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// Any item of the forms the macros take: struct, enum, union, impl block,
// trait or function, with its outer attributes and visibility.
Result<Item> parse_item(const TokenStream& tokens);

// A struct, enum or union.
Result<TypeItem> parse_type_item(const TokenStream& tokens);
// Exactly a struct / an enum / a union (anything else: "expected `struct`"
// and so on, at the item's keyword).
Result<TypeItem> parse_struct(const TokenStream& tokens);
Result<TypeItem> parse_enum(const TokenStream& tokens);
Result<TypeItem> parse_union(const TokenStream& tokens);

// An impl block (outer attributes first).
Result<ItemImpl> parse_impl(const TokenStream& tokens);
// A trait (outer attributes and visibility first).
Result<ItemTrait> parse_trait(const TokenStream& tokens);
// An impl block or a trait: outer attributes, a visibility, then the item;
// any other item gives "expected `trait` or `impl`" at its first token after
// the attributes and visibility.
Result<ImplOrTrait> parse_item_impl_or_trait(const TokenStream& tokens);

// A function item.
Result<ItemFn> parse_fn(const TokenStream& tokens);

// A whole stream as one type.
Result<Type> parse_type(const TokenStream& tokens);
// A whole stream as a path (optional leading `::`, generic arguments
// allowed, as in type position).
Result<Path> parse_path(const TokenStream& tokens);
// A whole stream as one expression (its end found, not its structure).
Result<Expr> parse_expr(const TokenStream& tokens);
// A whole stream as one function parameter (receiver or `pattern: Type`).
Result<FnArg> parse_fn_arg(const TokenStream& tokens);
// A whole stream as outer attributes (`#[...]` one after another).
Result<std::vector<Attribute>> parse_outer_attributes(const TokenStream& tokens);

// Where the expression starting at `tokens[start]` ends: the index of the
// first top-level `,` or `;` after it, or `tokens.size()`. An empty
// expression is "expected expression".
Result<std::size_t> parse_expr_end(const TokenStream& tokens, std::size_t start);

// The same parsers over a shared stream: the nodes then refer to `tokens`
// itself instead of a copy of its top-level trees.
Result<Item> parse_item(std::shared_ptr<const TokenStream> tokens);
Result<TypeItem> parse_type_item(std::shared_ptr<const TokenStream> tokens);
Result<ItemImpl> parse_impl(std::shared_ptr<const TokenStream> tokens);
Result<ImplOrTrait> parse_item_impl_or_trait(std::shared_ptr<const TokenStream> tokens);
Result<Type> parse_type(std::shared_ptr<const TokenStream> tokens);

// Printing back: the node's own trees, exactly as parsed (origins kept, so the
// bridge re-emits the input trees whole).
TokenStream to_tokens(const Node& node);
TokenStream to_tokens(const TokenRange& range);

}  // namespace quorvan::toolkit
