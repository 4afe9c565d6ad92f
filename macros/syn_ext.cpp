/*
 * Reads a trait or impl block from macro input and derives from its methods the types that a
 * generated client uses. parse_has_fns_item checks the trees ahead of the keyword, gives the same
 * shared stream to the parser and then trims that prefix off the result. fns() filters the item's
 * methods and wraps each in an Fn, which holds only a pointer, so the item has to stay in place
 * while they are used. output, output_at and try_output all split a declared return through
 * unpack_result, which keeps them agreed on the success type.
 */
#include "macros/syn_ext.hpp"

#include <memory>

#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

using toolkit::AssocItem;
using toolkit::AssocItemKind;
using toolkit::FnArg;
using toolkit::FnArgKind;
using toolkit::TokenStream;
using toolkit::TokenTree;
using toolkit::Type;

namespace {

// `()` at the call site.
TokenStream unit_type() {
  return {toolkit::make_group(toolkit::Delimiter::Parenthesis, {})};
}

// Whether `t` stands for the keyword `pub`: the word itself, or an invisible
// group holding just it (a `$vis` fragment).
bool is_pub(const TokenTree& t) {
  if (t.is_ident("pub")) return true;
  // A group holding `pub(crate)` has two trees, `pub` and the parentheses, so it fails the size
  // test and the item is refused at that group.
  return t.is_group(toolkit::Delimiter::None) && t.stream().size() == 1 &&
         t.stream().front().is_ident("pub");
}

// A `$vis` fragment that matched nothing can arrive in this form. Unless stepped over, it would be
// taken for the token in place of the keyword.
bool is_empty_invisible_group(const TokenTree& t) {
  return t.is_group(toolkit::Delimiter::None) && t.stream().empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// Fn

TokenStream Fn::output() const {
  const std::optional<Type>& declared = declared_output();
  if (!declared) return unit_type();
  if (auto r = unpack_result(*declared)) return toolkit::to_tokens(r->first);
  return toolkit::to_tokens(*declared);
}

toolkit::SpanId Fn::output_at() const {
  const std::optional<Type>& declared = declared_output();
  if (!declared) return toolkit::kCallSite;
  // The choice matches output(): for `Result<Vec<u32>, E>` the place is that of `Vec`, not of
  // `Result`.
  auto r = unpack_result(*declared);
  return toolkit::located_at(r ? r->first.first() : declared->first());
}

TokenStream Fn::try_output(const TokenStream& crate_path) const {
  TokenStream ok;
  TokenStream err;
  const std::optional<Type>& declared = declared_output();
  if (!declared) {
    ok = unit_type();
  } else if (auto r = unpack_result(*declared)) {
    ok = toolkit::to_tokens(r->first);
    err = toolkit::to_tokens(r->second);
  } else {
    ok = toolkit::to_tokens(*declared);
  }
  // The whole result type stands at the success type as written: the
  // compiler checks the signature's use of that type's conversion error
  // against the whole type, and reports a type without the conversion there.
  const toolkit::SpanId at = output_at();
  // Still empty when no return is declared and when the declared type is no two-argument `Result`;
  // both get the SDK's error type.
  if (err.empty()) err = toolkit::quote("$C::Error", {{"C", crate_path}}, at);
  TokenStream ok_error = toolkit::quote("<$ok as $C::TryFromVal<$C::Env, $C::Val>>::Error",
                                        {{"ok", ok}, {"C", crate_path}}, at);
  return toolkit::quote(
      "::core::result::Result<::core::result::Result<$ok, $ok_error>, "
      "::core::result::Result<$err, $C::InvokeError>>",
      {{"ok", ok}, {"ok_error", ok_error}, {"err", err}, {"C", crate_path}}, at);
}

// ---------------------------------------------------------------------------
// HasFnsItem

std::string HasFnsItem::name() const {
  if (kind == Kind::Trait) return trait_item.ident->text;
  return toolkit::print(toolkit::to_tokens(impl.self_ty));
}

// The Fn values point at methods held by this item. Taken from a temporary item, they dangle once
// the full expression ends.
std::vector<Fn> HasFnsItem::fns() const {
  std::vector<const AssocItem*> methods =
      kind == Kind::Trait ? trait_methods(trait_item) : impl_pub_methods(impl);
  std::vector<Fn> out;
  out.reserve(methods.size());
  for (const AssocItem* m : methods) out.emplace_back(*m);
  return out;
}

toolkit::Result<HasFnsItem> parse_has_fns_item(const TokenStream& tokens) {
  auto shared = std::make_shared<const TokenStream>(tokens);
  const TokenStream& s = *shared;

  // Outer attributes, then an optional `pub`; only `trait` or `impl` may follow.
  std::size_t i = 0;
  // A `#` with no bracket group after it ends the loop and is reported below as the unexpected
  // token.
  while (i + 1 < s.size() && s[i].is_punct('#') && s[i + 1].is_group(toolkit::Delimiter::Bracket)) {
    i += 2;
  }
  while (i < s.size() && is_empty_invisible_group(s[i])) ++i;
  // At most one `pub` is taken. For `pub(crate) trait T {}` the parentheses come next and become
  // the error's place.
  if (i < s.size() && is_pub(s[i])) ++i;
  while (i < s.size() && is_empty_invisible_group(s[i])) ++i;
  if (i >= s.size()) {
    return toolkit::error_at(s.empty() ? toolkit::kCallSite : s.back().span,
                             "unexpected end of input, expected `trait` or `impl`");
  }
  if (!s[i].is_ident("trait") && !s[i].is_ident("impl")) {
    return toolkit::error_at(s[i].span, "expected `trait` or `impl`");
  }

  auto parsed = toolkit::parse_item_impl_or_trait(shared);
  if (!parsed) return parsed.errors();

  // The attributes and the visibility are not part of the parsed item.
  HasFnsItem item;
  // The token range must agree with the cleared fields, so it is moved to start at the keyword. In
  // `#[a] pub trait T {}` the trees are `#`, the brackets, `pub` and `trait`, which makes this
  // index 3. It fits the parsed range because the parser read the same shared stream.
  const auto keyword = static_cast<std::uint32_t>(i);
  if (parsed->is_trait) {
    item.kind = HasFnsItem::Kind::Trait;
    item.trait_item = std::move(parsed->trait_item);
    item.trait_item.attrs.clear();
    item.trait_item.vis = toolkit::Visibility{};
    item.trait_item.tokens.begin_index = keyword;
  } else {
    item.kind = HasFnsItem::Kind::Impl;
    item.impl = std::move(parsed->impl);
    item.impl.attrs.clear();
    item.impl.tokens.begin_index = keyword;
  }
  return item;
}

std::vector<const AssocItem*> impl_pub_methods(const toolkit::ItemImpl& impl) {
  // Rust allows no visibility on the methods of a trait implementation, so the `pub` test would
  // drop all of them there.
  const bool of_trait = impl.trait_path.has_value();
  std::vector<const AssocItem*> out;
  for (const AssocItem& item : impl.items) {
    if (item.kind != AssocItemKind::Fn) continue;
    if (of_trait || item.vis.kind == toolkit::VisKind::Public) out.push_back(&item);
  }
  return out;
}

std::vector<const AssocItem*> trait_methods(const toolkit::ItemTrait& trait_item) {
  std::vector<const AssocItem*> out;
  for (const AssocItem& item : trait_item.items) {
    if (item.kind == AssocItemKind::Fn) out.push_back(&item);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Parameters and results

toolkit::Result<TokenTree> fn_arg_ident(const FnArg& arg) {
  if (arg.kind == FnArgKind::Typed && arg.pat.kind == toolkit::PatKind::Ident) return *arg.pat.ident;
  return toolkit::error_over(arg.first(), arg.last(),
                             "argument in this form is not supported, use simple named arguments "
                             "only");
}

FnArg fn_arg_make_ref(const FnArg& arg) {
  if (arg.kind != FnArgKind::Typed || arg.ty.kind == toolkit::TypeKind::Reference) return arg;

  // The parameter's trees up to its type (attributes, pattern, colon), then
  // `&` and the type.
  TokenStream head;
  const toolkit::TokenRange& all = arg.tokens;
  const toolkit::TokenRange& ty = arg.ty.tokens;
  // When the type's trees lie in the parameter's own stream, everything before them is copied as
  // written. Indices into different streams cannot be compared, so otherwise the head is rebuilt
  // from the parsed pieces.
  if (all.stream == ty.stream && all.begin_index <= ty.begin_index && ty.begin_index <= all.end_index) {
    for (std::uint32_t k = all.begin_index; k < ty.begin_index; ++k) head.push_back((*all.stream)[k]);
  } else {
    for (const toolkit::Attribute& a : arg.attrs) toolkit::append(head, toolkit::to_tokens(a));
    toolkit::append(head, toolkit::to_tokens(arg.pat));
    head.push_back(arg.colon);
  }
  TokenStream tokens = head;
  tokens.push_back(toolkit::make_punct('&'));
  toolkit::append(tokens, toolkit::to_tokens(arg.ty));

  FnArg out = arg;
  out.tokens = toolkit::range_of(std::move(tokens));
  Type ref;
  ref.kind = toolkit::TypeKind::Reference;
  ref.tokens = out.tokens;
  // The new type shares the parameter's new stream and begins at the `&`. For `x: u32` the head is
  // `x` and `:`, so the type starts at index 2 and runs to the end of `x: &u32`.
  ref.tokens.begin_index = static_cast<std::uint32_t>(head.size());
  ref.elems.push_back(arg.ty);
  out.ty = std::move(ref);
  return out;
}

std::optional<std::pair<Type, Type>> unpack_result(const Type& type) {
  if (type.kind != toolkit::TypeKind::Path || type.path.segments.empty()) return std::nullopt;
  const toolkit::PathSegment& last = type.path.segments.back();
  if (last.ident->text != "Result" || last.args_kind != toolkit::PathArgsKind::Angle) {
    return std::nullopt;
  }
  const auto& args = last.angle.args;
  if (args.size() != 2) return std::nullopt;
  // Lifetimes and constants are arguments too: `Result<u32, 'a>` has two, but the second is no
  // type, so nothing is unpacked.
  for (const auto& a : args) {
    if (a.kind != toolkit::GenericArgKind::Type || !a.type) return std::nullopt;
  }
  return std::pair<Type, Type>(*args[0].type, *args[1].type);
}

}  // namespace quorvan::macros
