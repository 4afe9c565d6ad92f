/*
 * Walks a parsed type recursively and builds the matching spec type from the inside out. `map_at`
 * bounds the depth, lets through only paths and tuples, and settles `Hash<N>`; `map_path` and
 * `map_tuple` do the rest and return to `map_at` one level deeper, with `Hash` switched off. The
 * first error ends the walk and is handed up unchanged, so it keeps the span of the inner type
 * that caused it.
 */
#include "macros/map_type.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/literal.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::macros {

using toolkit::CompileError;
using toolkit::GenericArg;
using toolkit::GenericArgKind;
using toolkit::Type;
using toolkit::TypeKind;
using xdr::ScSpecType;
using xdr::ScSpecTypeDef;

namespace {

using Mapped = toolkit::Result<ScSpecTypeDef>;

// ---------------------------------------------------------------------------
// The mapper

CompileError error_at_type(const Type& t, std::string message) {
  return toolkit::error_over(t.first(), t.last(), std::move(message));
}

// The payload-free type named by a bare last segment, if any.
std::optional<ScSpecType> builtin_type(std::string_view name) {
  static constexpr std::pair<std::string_view, ScSpecType> kNames[] = {
      {"Val", ScSpecType::Val},
      {"u64", ScSpecType::U64},
      {"i64", ScSpecType::I64},
      {"u32", ScSpecType::U32},
      {"i32", ScSpecType::I32},
      {"u128", ScSpecType::U128},
      {"i128", ScSpecType::I128},
      {"U256", ScSpecType::U256},
      {"I256", ScSpecType::I256},
      {"bool", ScSpecType::Bool},
      {"Symbol", ScSpecType::Symbol},
      {"String", ScSpecType::String},
      {"Error", ScSpecType::Error},
      {"Bytes", ScSpecType::Bytes},
      {"Address", ScSpecType::Address},
      {"Timepoint", ScSpecType::Timepoint},
      {"Duration", ScSpecType::Duration},
  };
  // Names match exactly, case included. A miss is no error: the caller then takes the name for a
  // user-defined type.
  for (const auto& [text, kind] : kNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

Mapped map_at(const Type& type, bool allow_hash, int depth);

// The types of `args` when there are exactly `n` and all of them are types.
std::optional<std::vector<const Type*>> type_args(const std::vector<GenericArg>& args,
                                                  std::size_t n) {
  if (args.size() != n) return std::nullopt;
  std::vector<const Type*> types;
  for (const GenericArg& a : args) {
    // A lifetime, constant or binding fails like a wrong count, so `Vec<3>` gets the message about
    // the number of arguments. The pointers returned refer into `args`.
    if (a.kind != GenericArgKind::Type || !a.type) return std::nullopt;
    types.push_back(&*a.type);
  }
  return types;
}

// `BytesN<N>` and `Hash<N>`: one constant argument written as an integer
// literal.
Mapped map_bytes_n(const Type& type, const std::vector<GenericArg>& args,
                   const char* count_message) {
  // The one literal of the constant argument, also when a declarative
  // macro's fragment hands it over.
  const toolkit::TokenTree* literal =
      args.size() == 1 && args[0].kind == GenericArgKind::Const && args[0].expr.tokens.size() == 1
          ? toolkit::lone_literal(args[0].expr.tokens.front())
          : nullptr;
  if (literal) {
    const toolkit::TokenTree& lit = *literal;
    if (auto v = toolkit::int_literal_u32(lit.text)) {
      // An integer literal that does not fit, such as 4294967296, is reported at the literal.
      // Other literals, such as `1.5`, give no result at all and fall through to the count error.
      if (!v->value) return toolkit::error_at(lit.span, v->error);
      return ScSpecTypeDef::make_bytes_n(*v->value);
    }
  }
  return error_at_type(type, count_message);
}

Mapped map_path(const Type& type, int depth) {
  const toolkit::PathSegment& seg = type.path.segments.back();
  const std::string& name = seg.ident->text;
  switch (seg.args_kind) {
    case toolkit::PathArgsKind::None: {
      // Without angle brackets even `Vec` or `Option` is looked up here, is not found, and becomes
      // a user-defined type.
      if (auto kind = builtin_type(name)) return ScSpecTypeDef::of(*kind);
      // The limit counts the bytes of the name as written, `r#` included: `r#` and 59 letters make
      // 61 and are refused.
      auto udt = xdr::StringM<60>::try_from(std::string_view(name));
      if (!udt.ok()) {
        return error_at_type(type, "Udt name \"" + toolkit::escape_debug(name, false) + "\"" +
                                       " cannot be used in XDR spec: " +
                                       xdr::to_string(udt.error()));
      }
      return ScSpecTypeDef::make_udt(std::move(*udt));
    }
    case toolkit::PathArgsKind::Paren:
      return error_at_type(type, "unsupported type");
    case toolkit::PathArgsKind::Angle:
      break;
  }
  const std::vector<GenericArg>& args = seg.angle.args;
  if (name == "Result") {
    auto types = type_args(args, 2);
    if (!types) {
      return error_at_type(type, "incorrect number of generic arguments, expect two for Result<T, E>");
    }
    Mapped ok = map_at(*(*types)[0], false, depth + 1);
    // Returning before the second argument is mapped makes the leftmost error win, here and for
    // `Map`.
    if (!ok) return ok;
    Mapped err = map_at(*(*types)[1], false, depth + 1);
    if (!err) return err;
    return ScSpecTypeDef::make_result(std::move(*ok), std::move(*err));
  }
  if (name == "Option") {
    auto types = type_args(args, 1);
    if (!types) {
      return error_at_type(type, "incorrect number of generic arguments, expect one for Option<T>");
    }
    Mapped inner = map_at(*(*types)[0], false, depth + 1);
    if (!inner) return inner;
    return ScSpecTypeDef::make_option(std::move(*inner));
  }
  if (name == "Vec") {
    auto types = type_args(args, 1);
    if (!types) {
      return error_at_type(type, "incorrect number of generic arguments, expect one for Vec<T>");
    }
    Mapped inner = map_at(*(*types)[0], false, depth + 1);
    if (!inner) return inner;
    return ScSpecTypeDef::make_vec(std::move(*inner));
  }
  if (name == "Map") {
    auto types = type_args(args, 2);
    if (!types) {
      return error_at_type(type, "incorrect number of generic arguments, expect two for Map<K, V>");
    }
    Mapped key = map_at(*(*types)[0], false, depth + 1);
    if (!key) return key;
    Mapped value = map_at(*(*types)[1], false, depth + 1);
    if (!value) return value;
    return ScSpecTypeDef::make_map(std::move(*key), std::move(*value));
  }
  if (name == "BytesN") {
    return map_bytes_n(type, args, "incorrect number of generic arguments, expect one for BytesN<N>");
  }
  // The list from `<` to `>`; a turbofish's `::` in front is not part of it.
  const toolkit::TokenRange& list = seg.angle.tokens;
  // The tokens of `::<u32>` start with two colons, so `<` is at index 2. The size check guards
  // that index.
  const toolkit::SpanId open = seg.angle.turbofish && list.size() > 2 ? list[2].span : list.first();
  return toolkit::error_over(open, list.last(),
                             "generics unsupported on user-defined types in contract functions");
}

Mapped map_tuple(const Type& type, int depth) {
  std::vector<ScSpecTypeDef> elems;
  elems.reserve(type.elems.size());
  for (const Type& e : type.elems) {
    // Elements are mapped before they are counted, so a bad element in a tuple of 13 is reported
    // rather than the length. An empty tuple passes through as a tuple of no elements.
    Mapped m = map_at(e, false, depth + 1);
    if (!m) return m;
    elems.push_back(std::move(*m));
  }
  auto list = xdr::VecM<ScSpecTypeDef, 12>::try_from(std::move(elems));
  if (!list.ok()) {
    return error_at_type(type,
                         "tuple values cannot be used in XDR spec: " + xdr::to_string(list.error()));
  }
  return ScSpecTypeDef::make_tuple(std::move(*list));
}

Mapped map_at(const Type& type, bool allow_hash, int depth) {
  // Bounds the recursion, so that deep nesting ends in an error instead of using up the stack. A
  // depth equal to the limit is still mapped.
  if (depth > toolkit::kMaxNestingDepth) return error_at_type(type, toolkit::kNestingTooDeep);
  switch (type.kind) {
    case TypeKind::Path: {
      // `<T as Trait>::Assoc` is refused whatever its last segment is. The check for empty
      // segments also guards `back()`, here and in `map_path`.
      if (type.qself || type.path.segments.empty()) break;
      const toolkit::PathSegment& seg = type.path.segments.back();
      // `map_path` does not get `allow_hash`, so `Hash<N>` has to be settled before it is called.
      // The refusal comes before the arguments are looked at; a bare `Hash` goes on as a
      // user-defined name.
      if (seg.args_kind == toolkit::PathArgsKind::Angle && seg.ident->text == "Hash") {
        if (!allow_hash) {
          return error_at_type(type,
                               "Hash<N> can only be used in contexts where there is a guarantee "
                               "that the hash has been sourced from a secure cryptographic hash "
                               "function");
        }
        return map_bytes_n(type, seg.angle.args,
                           "incorrect number of generic arguments, expect one for Hash<N>");
      }
      return map_path(type, depth);
    }
    case TypeKind::Tuple:
      return map_tuple(type, depth);
    default:
      break;
  }
  return error_at_type(type, "unsupported type");
}

}  // namespace

Mapped map_type(const Type& type, bool allow_hash) { return map_at(type, allow_hash, 0); }

}  // namespace quorvan::macros
