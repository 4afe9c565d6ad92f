// Encoders and decoders of the spec records. Every record, union and
// enumeration runs inside one depth level; fields go in declaration order.
#include "xdr/spec.hpp"

#include <utility>

namespace quorvan::xdr {

// Translates spec entries, and the type definitions inside them, to and from XDR bytes. A write
// goes from a union to its kind word and on to the record it holds; a read follows the same path
// and passes the kind word through a checked conversion before it picks an alternative. Type
// definitions can contain type definitions, so their codecs call each other, and the depth budget
// of the shared `Limited` stream bounds that recursion. The first error ends the work, and a
// destination that is read in place may by then be partly overwritten.
Result<ScSpecType> sc_spec_type_from_i32(int32_t code) {
  // Members below 20 as a bit set: all but 15 and 18.
  constexpr uint32_t kSmall = ((1u << 20) - 1) & ~(1u << 15) & ~(1u << 18);
  // The range test has to come before the shift, since shifting by a negative count or by 32 or
  // more is undefined. Code 19 passes through its set bit, 15 meets a cleared one, and 1003 is the
  // gap in the upper range.
  const bool member = (code >= 0 && code < 20 && ((kSmall >> code) & 1)) ||
                      (code >= 1000 && code <= 1006 && code != 1003) || code == 2000;
  if (!member) return ErrorKind::Invalid;
  return static_cast<ScSpecType>(code);
}

Result<ScSpecEntryKind> sc_spec_entry_kind_from_i32(int32_t code) {
  // `read_union` uses the converted kind as the index of a variant alternative. The accepted range
  // 0 to 4 must therefore grow and shrink together with the alternatives of `ScSpecEntry`.
  if (code < 0 || code > 4) return ErrorKind::Invalid;
  return static_cast<ScSpecEntryKind>(code);
}

Result<ScSpecUdtUnionCaseV0Kind> sc_spec_udt_union_case_v0_kind_from_i32(int32_t code) {
  // The same tie holds here: 0 and 1 are also the positions of the alternatives in
  // `ScSpecUdtUnionCaseV0`.
  if (code < 0 || code > 1) return ErrorKind::Invalid;
  return static_cast<ScSpecUdtUnionCaseV0Kind>(code);
}

namespace {

// The type code of each `ScSpecTypeDef::Value` alternative, by index.
constexpr ScSpecType kTypeOfIndex[] = {
    ScSpecType::Val,       ScSpecType::Bool,     ScSpecType::Void,    ScSpecType::Error,
    ScSpecType::U32,       ScSpecType::I32,      ScSpecType::U64,     ScSpecType::I64,
    ScSpecType::Timepoint, ScSpecType::Duration, ScSpecType::U128,    ScSpecType::I128,
    ScSpecType::U256,      ScSpecType::I256,     ScSpecType::Bytes,   ScSpecType::String,
    ScSpecType::Symbol,    ScSpecType::Address,  ScSpecType::Option,  ScSpecType::Result,
    ScSpecType::Vec,       ScSpecType::Map,      ScSpecType::Tuple,   ScSpecType::BytesN,
    ScSpecType::Udt,
};
// Only the number of entries is compared. The order of the table has to be kept in step with
// `Value` by hand, because two swapped alternatives would still compile and then be written with
// each other's code.
static_assert(std::size(kTypeOfIndex) == std::variant_size_v<ScSpecTypeDef::Value>);

// Sets `v` to the payload-less alternative of kind `t` (precondition: `t`
// has no payload; otherwise `Val`).
void emplace_plain(ScSpecTypeDef::Value& v, ScSpecType t) {
  using D = ScSpecTypeDef;
  switch (t) {
    case ScSpecType::Val: v.emplace<D::Val>(); return;
    case ScSpecType::Bool: v.emplace<D::Bool>(); return;
    case ScSpecType::Void: v.emplace<D::Void>(); return;
    case ScSpecType::Error: v.emplace<D::Error>(); return;
    case ScSpecType::U32: v.emplace<D::U32>(); return;
    case ScSpecType::I32: v.emplace<D::I32>(); return;
    case ScSpecType::U64: v.emplace<D::U64>(); return;
    case ScSpecType::I64: v.emplace<D::I64>(); return;
    case ScSpecType::Timepoint: v.emplace<D::Timepoint>(); return;
    case ScSpecType::Duration: v.emplace<D::Duration>(); return;
    case ScSpecType::U128: v.emplace<D::U128>(); return;
    case ScSpecType::I128: v.emplace<D::I128>(); return;
    case ScSpecType::U256: v.emplace<D::U256>(); return;
    case ScSpecType::I256: v.emplace<D::I256>(); return;
    case ScSpecType::Bytes: v.emplace<D::Bytes>(); return;
    case ScSpecType::String: v.emplace<D::String>(); return;
    case ScSpecType::Symbol: v.emplace<D::Symbol>(); return;
    case ScSpecType::Address: v.emplace<D::Address>(); return;
    default: v.emplace<D::Val>(); return;
  }
}

// Macros ignore the namespace around them, so this short form stays defined for the rest of the
// file.
#define TRY QUORVAN_XDR_TRY

}  // namespace

// Nothing stores the code separately: it follows from the active alternative, so the kind and the
// payload cannot disagree.
ScSpecType ScSpecTypeDef::discriminant() const { return kTypeOfIndex[value.index()]; }

// Meant for kinds without a payload. A kind that has one gives `Val`: `of(ScSpecType::Vec)`
// reports `ScSpecType::Val` as its discriminant, so such types must come from the `make_`
// functions.
ScSpecTypeDef ScSpecTypeDef::of(ScSpecType kind) {
  ScSpecTypeDef t;
  emplace_plain(t.value, kind);
  return t;
}
ScSpecTypeDef ScSpecTypeDef::make_option(ScSpecTypeDef value_type) {
  return Option(ScSpecTypeOption{std::move(value_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_result(ScSpecTypeDef ok_type, ScSpecTypeDef error_type) {
  // In this class scope `Result` is the variant alternative, not the `Result<T>` template that
  // carries errors elsewhere in the file.
  return Result(ScSpecTypeResult{std::move(ok_type), std::move(error_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_vec(ScSpecTypeDef element_type) {
  return Vec(ScSpecTypeVec{std::move(element_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_map(ScSpecTypeDef key_type, ScSpecTypeDef value_type) {
  return Map(ScSpecTypeMap{std::move(key_type), std::move(value_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_tuple(VecM<ScSpecTypeDef, 12> value_types) {
  // The limit of 12 elements is part of the parameter type, so an overlong list has to be dealt
  // with by the caller when it builds the `VecM`.
  return Tuple(ScSpecTypeTuple{std::move(value_types)});
}
ScSpecTypeDef ScSpecTypeDef::make_bytes_n(uint32_t n) { return BytesN{n}; }
ScSpecTypeDef ScSpecTypeDef::make_udt(StringM<60> name) { return Udt{std::move(name)}; }

std::optional<ScSymbol> ScSymbol::try_from(std::string_view text) {
  auto s = StringM<32>::try_from(text);
  // Text that `StringM<32>` refuses gives an empty optional, and the reason is dropped. Callers
  // that need the error must build the `StringM<32>` themselves.
  if (!s.ok()) return std::nullopt;
  return ScSymbol{std::move(*s)};
}

// ---------------------------------------------------------------------------
// Enumerations

namespace {

template <class E, class W>
Result<void> write_enum(E e, Limited<W>& w) {
  // The enumeration takes a level and the integer inside it takes another, so a kind word costs
  // two levels and four bytes. `read_enum` must nest in the same way, or a value could be written
  // under a depth at which it cannot be read back.
  return w.with_limited_depth(
      [e](Limited<W>& w) { return Codec<int32_t>::write(static_cast<int32_t>(e), w); });
}

template <class E, class R, class Conv>
Result<void> read_enum(Limited<R>& r, E& out, Conv conv) {
  return r.with_limited_depth([&out, conv](Limited<R>& r) -> Result<void> {
    auto code = Codec<int32_t>::read(r);
    if (!code.ok()) return code.error();
    auto e = conv(*code);
    if (!e.ok()) return e.error();
    // Assigned only after the conversion has succeeded, so an unknown code leaves `out` as it was.
    // The word itself is already consumed, and a later read starts behind it.
    out = *e;
    return {};
  });
}

}  // namespace

template <class W>
Result<void> Codec<ScSpecType>::write(const ScSpecType& v, Limited<W>& w) {
  return write_enum(v, w);
}
template <class R>
Result<void> Codec<ScSpecType>::read_into(Limited<R>& r, ScSpecType& out) {
  return read_enum(r, out, [](int32_t c) { return sc_spec_type_from_i32(c); });
}

template <class W>
Result<void> Codec<ScSpecEntryKind>::write(const ScSpecEntryKind& v, Limited<W>& w) {
  return write_enum(v, w);
}
template <class R>
Result<void> Codec<ScSpecEntryKind>::read_into(Limited<R>& r, ScSpecEntryKind& out) {
  return read_enum(r, out, [](int32_t c) { return sc_spec_entry_kind_from_i32(c); });
}

template <class W>
Result<void> Codec<ScSpecUdtUnionCaseV0Kind>::write(const ScSpecUdtUnionCaseV0Kind& v,
                                                    Limited<W>& w) {
  return write_enum(v, w);
}
template <class R>
Result<void> Codec<ScSpecUdtUnionCaseV0Kind>::read_into(Limited<R>& r,
                                                        ScSpecUdtUnionCaseV0Kind& out) {
  return read_enum(r, out,
                   [](int32_t c) { return sc_spec_udt_union_case_v0_kind_from_i32(c); });
}

// ---------------------------------------------------------------------------
// Type definitions
//
// The records behind owned pointers are decoded whole and then moved to the
// heap; everything else decodes in place.

namespace {

// Reads one owned pointer to a type definition, or returns its error from
// the caller.
#define READ_BOX(out)                                    \
  auto out##_r = read_xdr<Box<ScSpecTypeDef>>(r);        \
  if (!out##_r.ok()) return out##_r.error();             \
  Box<ScSpecTypeDef>& out = *out##_r

}  // namespace

template <class W>
Result<void> Codec<ScSpecTypeOption>::write(const ScSpecTypeOption& v, Limited<W>& w) {
  // The stored type is written through its box, which leads back to the `ScSpecTypeDef` encoder.
  // An option of an option therefore repeats this step once per layer, using up depth as it goes
  // down.
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.value_type, w); });
}
template <class R>
Result<ScSpecTypeOption> Codec<ScSpecTypeOption>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeOption> {
    // Expands to several statements: it reads into the local `value_type_r`, returns from the
    // lambda on failure, and binds `value_type` to the box inside. It relies on a stream named `r`
    // and cannot be the body of an `if` without braces.
    READ_BOX(value_type);
    return ScSpecTypeOption{std::move(value_type)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeResult>::write(const ScSpecTypeResult& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.ok_type, w));
    return write_xdr(v.error_type, w);
  });
}
template <class R>
Result<ScSpecTypeResult> Codec<ScSpecTypeResult>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeResult> {
    // Both children have the same encoded form, so swapping these two lines would raise no error
    // and would silently exchange the success and error types. The order must match the writer's.
    READ_BOX(ok_type);
    READ_BOX(error_type);
    return ScSpecTypeResult{std::move(ok_type), std::move(error_type)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeVec>::write(const ScSpecTypeVec& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.element_type, w); });
}
template <class R>
Result<ScSpecTypeVec> Codec<ScSpecTypeVec>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeVec> {
    READ_BOX(element_type);
    return ScSpecTypeVec{std::move(element_type)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeMap>::write(const ScSpecTypeMap& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    // Key before value, as in the reader below. Nothing in the bytes marks which is which;
    // position alone tells them apart.
    TRY(write_xdr(v.key_type, w));
    return write_xdr(v.value_type, w);
  });
}
template <class R>
Result<ScSpecTypeMap> Codec<ScSpecTypeMap>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeMap> {
    READ_BOX(key_type);
    READ_BOX(value_type);
    return ScSpecTypeMap{std::move(key_type), std::move(value_type)};
  });
}

// A record written and read as its fields in order, each in place.
#define FIELDS_CODEC(T, ...)                                                       \
  template <class W>                                                               \
  Result<void> Codec<T>::write(const T& v, Limited<W>& w) {                        \
    return w.with_limited_depth([&v](Limited<W>& w) -> Result<void> {              \
      return write_fields(w, __VA_ARGS__);                                         \
    });                                                                            \
  }                                                                                \
  template <class R>                                                               \
  Result<void> Codec<T>::read_into(Limited<R>& r, T& out) {                        \
    return r.with_limited_depth([&out](Limited<R>& r) -> Result<void> {            \
      T& v = out;                                                                  \
      return read_fields(r, __VA_ARGS__);                                          \
    });                                                                            \
  }

namespace {

// Writes the fields in order; stops at the first failure.
template <class W, class... F>
Result<void> write_fields(Limited<W>& w, const F&... fields) {
  // Starts as success, which is also the result for an empty field list. The `&&` fold runs from
  // left to right and skips the remaining fields once `r` holds an error, so `r` is the first
  // failure.
  Result<void> r;
  ((r = write_xdr(fields, w), r.ok()) && ...);
  return r;
}

// Reads the fields in order, in place; stops at the first failure.
template <class R, class... F>
Result<void> read_fields(Limited<R>& r, F&... fields) {
  // Fields read before a failure keep their new values. If `doc` decodes and `name` fails, the
  // caller's record holds the new `doc` beside the old later fields, so it must not be used after
  // an error.
  Result<void> res;
  ((res = read_xdr_into(r, fields), res.ok()) && ...);
  return res;
}

}  // namespace

// The arguments after the type are expressions on `v`. The writer's parameter and the reader's
// alias of `out` both have that name, so one list sets the order for both directions. Reordering a
// list changes the encoded format.
FIELDS_CODEC(ScSpecTypeTuple, v.value_types)
FIELDS_CODEC(ScSpecTypeBytesN, v.n)
FIELDS_CODEC(ScSpecTypeUdt, v.name)

template <class W>
Result<void> Codec<ScSpecTypeDef>::write(const ScSpecTypeDef& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    // The kind word has to go first, since the decoder needs it to know which payload follows.
    TRY(write_xdr(v.discriminant(), w));
    return std::visit(
        [&](const auto& alt) -> Result<void> {
          using A = std::decay_t<decltype(alt)>;
          // An alternative without data members counts as payload-less and adds neither bytes nor
          // depth, so `U32` is just the word 00 00 00 04. The test looks at the type alone, so a
          // payload record must have at least one member.
          if constexpr (std::is_empty_v<A>) {
            return write_xdr(Empty{}, w);
          } else {
            return write_xdr(alt, w);
          }
        },
        v.value);
  });
}

template <class R>
Result<void> Codec<ScSpecTypeDef>::read_into(Limited<R>& r, ScSpecTypeDef& out) {
  return r.with_limited_depth([&out](Limited<R>& r) -> Result<void> {
    ScSpecType kind = ScSpecType::Val;
    TRY(read_xdr_into(r, kind));
    // Reads the payload of alternative `A` into `out`.
    auto payload = [&]<class A>() -> Result<void> {
      // Default-constructible payloads are created inside the variant and filled there. The
      // others, whose boxes need a complete type definition, are decoded first and then moved in.
      if constexpr (std::is_default_constructible_v<A>) {
        // `emplace` destroys the old alternative before the read starts. After a failure `out`
        // therefore already has the new kind, with a payload that may be incomplete.
        return read_xdr_into(r, out.value.template emplace<A>());
      } else {
        auto p = read_xdr<A>(r);
        // Here nothing has been stored yet, so on failure `out` keeps its former value.
        if (!p.ok()) return p.error();
        out.value.template emplace<A>(std::move(*p));
        return {};
      }
    };
    switch (kind) {
      // `A` does not appear among the lambda's parameters and cannot be deduced, so it is given
      // through an explicit `operator()` call. The word `template` is needed because the lambda's
      // type depends on `R`.
      case ScSpecType::Option: return payload.template operator()<ScSpecTypeDef::Option>();
      case ScSpecType::Result: return payload.template operator()<ScSpecTypeDef::Result>();
      case ScSpecType::Vec: return payload.template operator()<ScSpecTypeDef::Vec>();
      case ScSpecType::Map: return payload.template operator()<ScSpecTypeDef::Map>();
      case ScSpecType::Tuple: return payload.template operator()<ScSpecTypeDef::Tuple>();
      case ScSpecType::BytesN: return payload.template operator()<ScSpecTypeDef::BytesN>();
      case ScSpecType::Udt: return payload.template operator()<ScSpecTypeDef::Udt>();
      default:
        // Unknown codes were refused when the kind was read, so what arrives here has no payload.
        // A new kind with a payload needs a case above; otherwise its payload would stay in the
        // stream and be taken for the next value.
        emplace_plain(out.value, kind);
        return {};
    }
  });
}

// ---------------------------------------------------------------------------
// Entries

FIELDS_CODEC(ScSymbol, v.value)
FIELDS_CODEC(ScSpecFunctionInputV0, v.doc, v.name, v.type_)
FIELDS_CODEC(ScSpecFunctionV0, v.doc, v.name, v.inputs, v.outputs)
FIELDS_CODEC(ScSpecUdtStructFieldV0, v.doc, v.name, v.type_)
FIELDS_CODEC(ScSpecUdtStructV0, v.doc, v.lib, v.name, v.fields)
FIELDS_CODEC(ScSpecUdtUnionCaseVoidV0, v.doc, v.name)
FIELDS_CODEC(ScSpecUdtUnionCaseTupleV0, v.doc, v.name, v.type_)
FIELDS_CODEC(ScSpecUdtUnionV0, v.doc, v.lib, v.name, v.cases)
FIELDS_CODEC(ScSpecUdtEnumCaseV0, v.doc, v.name, v.value)
FIELDS_CODEC(ScSpecUdtEnumV0, v.doc, v.lib, v.name, v.cases)
FIELDS_CODEC(ScSpecUdtErrorEnumCaseV0, v.doc, v.name, v.value)
FIELDS_CODEC(ScSpecUdtErrorEnumV0, v.doc, v.lib, v.name, v.cases)

namespace {

// A tagged union: the kind word, then the record of its alternative.
template <class U, class W>
Result<void> write_union(const U& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.discriminant(), w));
    // The record is chosen by the active alternative and the word by `discriminant()`. The two
    // have to agree, because the reader selects the alternative by the word's number.
    return std::visit([&](const auto& alt) { return write_xdr(alt, w); }, v.value);
  });
}

// Reads the kind word, then the record of alternative number `kind` in place.
template <class Kind, class U, class R>
Result<void> read_union(Limited<R>& r, U& out) {
  return r.with_limited_depth([&out](Limited<R>& r) -> Result<void> {
    Kind kind{};
    TRY(read_xdr_into(r, kind));
    // Turns the run-time kind into a compile-time index by trying the positions in turn. For kind
    // 2, positions 0 and 1 give false, position 2 creates its alternative and reads into it, and
    // `||` skips the rest. The `true` after the read ends the search even when the read failed;
    // the error is kept in `res`.
    return [&]<size_t... I>(std::index_sequence<I...>) {
      Result<void> res;
      (void)((static_cast<size_t>(kind) == I
                  ? (res = read_xdr_into(r, out.value.template emplace<I>()), true)
                  : false) ||
             ...);
      // If no position matched, this would be a success with `out` unchanged. The range checks of
      // the kind conversions rule that out as long as they cover no more codes than the variant
      // has alternatives.
      return res;
    }(std::make_index_sequence<std::variant_size_v<decltype(out.value)>>{});
  });
}

}  // namespace

template <class W>
Result<void> Codec<ScSpecUdtUnionCaseV0>::write(const ScSpecUdtUnionCaseV0& v, Limited<W>& w) {
  return write_union(v, w);
}
template <class R>
Result<void> Codec<ScSpecUdtUnionCaseV0>::read_into(Limited<R>& r, ScSpecUdtUnionCaseV0& out) {
  // The kind type cannot be deduced from the arguments, so it is named here; it selects the
  // conversion that checks the word.
  return read_union<ScSpecUdtUnionCaseV0Kind>(r, out);
}

template <class W>
Result<void> Codec<ScSpecEntry>::write(const ScSpecEntry& v, Limited<W>& w) {
  return write_union(v, w);
}
template <class R>
Result<void> Codec<ScSpecEntry>::read_into(Limited<R>& r, ScSpecEntry& out) {
  return read_union<ScSpecEntryKind>(r, out);
}

// ---------------------------------------------------------------------------
// The streams the codecs are compiled for.

#define INSTANTIATE(T)                                                                         \
  template Result<void> Codec<T>::write<VecWriter>(const T&, Limited<VecWriter>&);             \
  template Result<void> Codec<T>::read_into<SliceReader>(Limited<SliceReader>&, T&);           \
  template Result<void> Codec<T>::read_into<BufReader<SliceReader>>(                           \
      Limited<BufReader<SliceReader>>&, T&);
// The records with boxes offer `read`, which returns a whole value, instead of `read_into`, so
// they need their own list. Both forms cover the plain and the buffered reader.
#define INSTANTIATE_BOXED(T)                                                                   \
  template Result<void> Codec<T>::write<VecWriter>(const T&, Limited<VecWriter>&);             \
  template Result<T> Codec<T>::read<SliceReader>(Limited<SliceReader>&);                       \
  template Result<T> Codec<T>::read<BufReader<SliceReader>>(Limited<BufReader<SliceReader>>&);

// A codec added above must also be listed here, under the macro that fits its reading function.
// Without it, code that includes just the header compiles but does not link.
INSTANTIATE(ScSpecType)
INSTANTIATE_BOXED(ScSpecTypeOption)
INSTANTIATE_BOXED(ScSpecTypeResult)
INSTANTIATE_BOXED(ScSpecTypeVec)
INSTANTIATE_BOXED(ScSpecTypeMap)
INSTANTIATE(ScSpecTypeTuple)
INSTANTIATE(ScSpecTypeBytesN)
INSTANTIATE(ScSpecTypeUdt)
INSTANTIATE(ScSpecTypeDef)
INSTANTIATE(ScSpecEntryKind)
INSTANTIATE(ScSpecUdtUnionCaseV0Kind)
INSTANTIATE(ScSymbol)
INSTANTIATE(ScSpecFunctionInputV0)
INSTANTIATE(ScSpecFunctionV0)
INSTANTIATE(ScSpecUdtStructFieldV0)
INSTANTIATE(ScSpecUdtStructV0)
INSTANTIATE(ScSpecUdtUnionCaseVoidV0)
INSTANTIATE(ScSpecUdtUnionCaseTupleV0)
INSTANTIATE(ScSpecUdtUnionCaseV0)
INSTANTIATE(ScSpecUdtUnionV0)
INSTANTIATE(ScSpecUdtEnumCaseV0)
INSTANTIATE(ScSpecUdtEnumV0)
INSTANTIATE(ScSpecUdtErrorEnumCaseV0)
INSTANTIATE(ScSpecUdtErrorEnumV0)
INSTANTIATE(ScSpecEntry)

}  // namespace quorvan::xdr
