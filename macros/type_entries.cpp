// The entries of `contracttype` and `contracterror`: read the arguments,
// parse the type item, pick the derivation by the item's shape, and emit the
// item followed by what the derivation made (or the shape error).
#include <algorithm>

#include "macros/args.hpp"
#include "macros/derive_type.hpp"
#include "macros/entries.hpp"
#include "toolkit/parser.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;
using toolkit::TypeItem;
using toolkit::TypeItemKind;

// Published when `export` says so, else exactly when declared plain `pub`.
bool spec_flag(const ContractTypeArgs& args, const TypeItem& item) {
  // Presence is tested here, not truth. With `export = false` on a `pub` item the optional is set,
  // so the result is false and the visibility is not looked at.
  if (args.export_) return *args.export_;
  return item.vis.kind == toolkit::VisKind::Public;
}

// Counts variants that carry a discriminant, whatever its expression. `enum E { A = X, B = 1 + 1
// }` counts 2, so it passes for an integer enum here and the integer derivation has to reject the
// values.
std::size_t discriminant_count(const TypeItem& item) {
  return static_cast<std::size_t>(
      std::count_if(item.variants.begin(), item.variants.end(),
                    [](const toolkit::Variant& v) { return v.discriminant.has_value(); }));
}

// An error over the whole item, from its first token to its last.
TokenStream whole_item_error(const TypeItem& item, const char* message) {
  return toolkit::to_compile_error(toolkit::error_over(item.first(), item.last(), message));
}

// Marks the item's keyword alone, for items whose kind is refused whatever they contain. The
// keyword is dereferenced, so the item must be one that parse_type_item returned.
TokenStream keyword_error(const TypeItem& item, const char* message) {
  return toolkit::to_compile_error(toolkit::error_at(item.keyword->span, message));
}

// Returns what follows the item in the output, not the item itself, which expand_type_entry emits.
// A refused shape comes back as compile error tokens in the same stream type, so the caller needs
// no separate error path.
TokenStream derive_contracttype(const ContractTypeArgs& args, const TypeItem& item) {
  TokenStream crate_path = toolkit::to_tokens(args.crate_path);
  bool spec = spec_flag(args, item);
  switch (item.kind) {
    case TypeItemKind::Struct:
      switch (item.fields.kind) {
        case toolkit::FieldsKind::Named:
          return derive_type_struct(crate_path, item.vis, item.ident, item.attrs,
                                    item.fields.fields, spec, args.lib);
        case toolkit::FieldsKind::Unnamed:
          return derive_type_struct_tuple(crate_path, item.vis, item.ident, item.attrs,
                                          item.fields.fields, spec, args.lib);
        case toolkit::FieldsKind::Unit:
          // A unit struct has no field tokens: the error stands at the
          // attribute.
          return toolkit::to_compile_error(toolkit::error_at(
              toolkit::kCallSite, "unit structs are not supported as contract types"));
      }
      break;
    case TypeItemKind::Enum: {
      std::size_t with = discriminant_count(item);
      // This test must come before the one against size(). An enum without variants satisfies both
      // (0 == 0), and the order sends it to derive_type_enum, which reports the missing variants.
      if (with == 0) {
        return derive_type_enum(crate_path, item.vis, item.ident, item.attrs, item.variants, spec,
                                args.lib);
      }
      if (with == item.variants.size()) {
        return derive_type_enum_int(crate_path, item.vis, item.ident, item.attrs, item.variants,
                                    spec, args.lib);
      }
      // Reached when some variants have a discriminant and others do not: `{ A = 1, B, C }` counts
      // 1, which is neither 0 nor 3.
      return whole_item_error(
          item,
          "enums are supported as contract types only when all variants have an explicit "
          "integer literal, or when all variants are unit or single field");
    }
    case TypeItemKind::Union:
      return keyword_error(item, "unions are unsupported as contract types");
  }
  // Reached only when a kind matches no case above; the expansion is then the item with nothing
  // after it.
  return {};
}

TokenStream derive_contracterror(const ContractTypeArgs& args, const TypeItem& item) {
  switch (item.kind) {
    case TypeItemKind::Struct:
      return keyword_error(item, "structs are unsupported as contract errors");
    case TypeItemKind::Enum:
      // There is no separate branch for a count of zero, as unit and single-field variants without
      // numbers are no contract errors. An empty enum still passes, since 0 == 0, and goes to the
      // derivation.
      if (discriminant_count(item) == item.variants.size()) {
        return derive_type_error_enum_int(toolkit::to_tokens(args.crate_path), item.ident,
                                          item.attrs, item.variants, spec_flag(args, item),
                                          args.lib);
      }
      return whole_item_error(item,
                              "enums are supported as contract errors only when all variants "
                              "have an explicit integer literal");
    case TypeItemKind::Union:
      return keyword_error(item, "unions are unsupported as contract errors");
  }
  return {};
}

template <class Derive>
TokenStream expand_type_entry(const Invocation& inv, Derive derive) {
  auto args = read_contract_type_args(inv.args);
  // Bad arguments end the expansion before the item is parsed, so argument errors and item errors
  // do not appear together. Neither early return emits the item.
  if (!args) return toolkit::to_compile_errors(args.errors());
  auto item = toolkit::parse_type_item(inv.item);
  if (!item) return toolkit::to_compile_errors(item.errors());
  // The output of an attribute macro replaces the item it stands on, so the item has to be emitted
  // again or the type would vanish. It goes first and the derivation is appended, even when that
  // is just a shape error.
  TokenStream out = toolkit::to_tokens(*item);
  toolkit::append(out, derive(*args, *item));
  return out;
}

}  // namespace

TokenStream expand_contracttype(const Invocation& inv) {
  return expand_type_entry(inv, derive_contracttype);
}

TokenStream expand_contracterror(const Invocation& inv) {
  return expand_type_entry(inv, derive_contracterror);
}

}  // namespace quorvan::macros
