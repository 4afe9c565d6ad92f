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
// Integer literals of `BytesN<N>` / `Hash<N>`

// The value of an integer literal's text as an unsigned 32-bit number: the
// number, the integer parsing error's text, or nothing when the text is no
// integer literal (a float, a char, a string, ...). Underscores are digit
// separators; a type suffix is ignored.
struct IntValue {
  std::optional<std::uint32_t> value;
  std::string error;
};

std::optional<IntValue> int_literal_u32(std::string_view text) {
  if (toolkit::literal_kind(text) != toolkit::LiteralKind::Int) return std::nullopt;
  unsigned base = 10;
  std::size_t i = 0;
  if (text.size() >= 2 && text[0] == '0') {
    switch (text[1]) {
      case 'x': base = 16; i = 2; break;
      case 'o': base = 8; i = 2; break;
      case 'b': base = 2; i = 2; break;
      default: break;
    }
  }
  std::uint64_t value = 0;
  bool overflow = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned d;
    if (c == '_') continue;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;  // the suffix
    }
    if (d >= base) return std::nullopt;  // `0b12`: no integer literal
    any_digit = true;
    if (!overflow) {
      value = value * base + d;
      if (value > UINT32_MAX) overflow = true;
    }
  }
  std::string_view suffix = text.substr(i);
  if (suffix == "f32" || suffix == "f64") return std::nullopt;  // `1f32` is a float
  if (!any_digit) return IntValue{std::nullopt, "cannot parse integer from empty string"};
  if (overflow) return IntValue{std::nullopt, "number too large to fit in target type"};
  return IntValue{static_cast<std::uint32_t>(value), {}};
}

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
    if (a.kind != GenericArgKind::Type || !a.type) return std::nullopt;
    types.push_back(&*a.type);
  }
  return types;
}

// The one literal of a constant argument, looking through the invisible
// groups a declarative macro's `$n:literal` / `$n:expr` fragment arrives in.
const toolkit::TokenTree* lone_literal(const toolkit::TokenRange& tokens) {
  if (tokens.size() != 1) return nullptr;
  const toolkit::TokenTree* t = &tokens.front();
  for (int depth = 0; depth <= toolkit::kMaxNestingDepth; ++depth) {
    if (t->is_literal()) return t;
    if (!t->is_group(toolkit::Delimiter::None) || t->stream().size() != 1) break;
    t = &t->stream().front();
  }
  return nullptr;
}

// `BytesN<N>` and `Hash<N>`: one constant argument written as an integer
// literal.
Mapped map_bytes_n(const Type& type, const std::vector<GenericArg>& args,
                   const char* count_message) {
  const toolkit::TokenTree* literal =
      args.size() == 1 && args[0].kind == GenericArgKind::Const ? lone_literal(args[0].expr.tokens)
                                                                 : nullptr;
  if (literal) {
    const toolkit::TokenTree& lit = *literal;
    if (auto v = int_literal_u32(lit.text)) {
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
      if (auto kind = builtin_type(name)) return ScSpecTypeDef::of(*kind);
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
  const toolkit::SpanId open = seg.angle.turbofish && list.size() > 2 ? list[2].span : list.first();
  return toolkit::error_over(open, list.last(),
                             "generics unsupported on user-defined types in contract functions");
}

Mapped map_tuple(const Type& type, int depth) {
  std::vector<ScSpecTypeDef> elems;
  elems.reserve(type.elems.size());
  for (const Type& e : type.elems) {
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
  if (depth > toolkit::kMaxNestingDepth) return error_at_type(type, toolkit::kNestingTooDeep);
  switch (type.kind) {
    case TypeKind::Path: {
      if (type.qself || type.path.segments.empty()) break;
      const toolkit::PathSegment& seg = type.path.segments.back();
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
