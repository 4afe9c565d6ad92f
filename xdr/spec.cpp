// Encoders and decoders of the spec records. Every record, union and
// enumeration runs inside one depth level; fields go in declaration order.
#include "xdr/spec.hpp"

#include <utility>

namespace quorvan::xdr {

Result<ScSpecType> sc_spec_type_from_i32(int32_t code) {
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 10: case 11: case 12: case 13: case 14: case 16: case 17: case 19:
    case 1000: case 1001: case 1002: case 1004: case 1005: case 1006: case 2000:
      return static_cast<ScSpecType>(code);
    default:
      return ErrorKind::Invalid;
  }
}

Result<ScSpecEntryKind> sc_spec_entry_kind_from_i32(int32_t code) {
  if (code < 0 || code > 4) return ErrorKind::Invalid;
  return static_cast<ScSpecEntryKind>(code);
}

Result<ScSpecUdtUnionCaseV0Kind> sc_spec_udt_union_case_v0_kind_from_i32(int32_t code) {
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
static_assert(std::size(kTypeOfIndex) == std::variant_size_v<ScSpecTypeDef::Value>);

template <size_t I>
using Alt = std::variant_alternative_t<I, ScSpecTypeDef::Value>;

// The payload-less alternative of kind `t` (precondition: `t` has no payload).
ScSpecTypeDef plain(ScSpecType t) {
  using D = ScSpecTypeDef;
  switch (t) {
    case ScSpecType::Val: return D::Val{};
    case ScSpecType::Bool: return D::Bool{};
    case ScSpecType::Void: return D::Void{};
    case ScSpecType::Error: return D::Error{};
    case ScSpecType::U32: return D::U32{};
    case ScSpecType::I32: return D::I32{};
    case ScSpecType::U64: return D::U64{};
    case ScSpecType::I64: return D::I64{};
    case ScSpecType::Timepoint: return D::Timepoint{};
    case ScSpecType::Duration: return D::Duration{};
    case ScSpecType::U128: return D::U128{};
    case ScSpecType::I128: return D::I128{};
    case ScSpecType::U256: return D::U256{};
    case ScSpecType::I256: return D::I256{};
    case ScSpecType::Bytes: return D::Bytes{};
    case ScSpecType::String: return D::String{};
    case ScSpecType::Symbol: return D::Symbol{};
    case ScSpecType::Address: return D::Address{};
    default: return D::Val{};
  }
}

// Reads one `T` field into `out`, or returns its error from the caller.
#define READ_FIELD(T, out)            \
  auto out##_r = Codec<T>::read(r);   \
  if (!out##_r.ok()) return out##_r.error(); \
  T out = std::move(*out##_r)

#define TRY QUORVAN_XDR_TRY

using TypeDefs1 = VecM<ScSpecTypeDef, 1>;
using TypeDefs12 = VecM<ScSpecTypeDef, 12>;
using Inputs10 = VecM<ScSpecFunctionInputV0, 10>;
using Fields40 = VecM<ScSpecUdtStructFieldV0, 40>;
using UnionCases50 = VecM<ScSpecUdtUnionCaseV0, 50>;
using EnumCases50 = VecM<ScSpecUdtEnumCaseV0, 50>;
using ErrorCases50 = VecM<ScSpecUdtErrorEnumCaseV0, 50>;

}  // namespace

ScSpecType ScSpecTypeDef::discriminant() const { return kTypeOfIndex[value.index()]; }

ScSpecTypeDef ScSpecTypeDef::of(ScSpecType kind) { return plain(kind); }
ScSpecTypeDef ScSpecTypeDef::make_option(ScSpecTypeDef value_type) {
  return Option(ScSpecTypeOption{std::move(value_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_result(ScSpecTypeDef ok_type, ScSpecTypeDef error_type) {
  return Result(ScSpecTypeResult{std::move(ok_type), std::move(error_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_vec(ScSpecTypeDef element_type) {
  return Vec(ScSpecTypeVec{std::move(element_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_map(ScSpecTypeDef key_type, ScSpecTypeDef value_type) {
  return Map(ScSpecTypeMap{std::move(key_type), std::move(value_type)});
}
ScSpecTypeDef ScSpecTypeDef::make_tuple(VecM<ScSpecTypeDef, 12> value_types) {
  return Tuple(ScSpecTypeTuple{std::move(value_types)});
}
ScSpecTypeDef ScSpecTypeDef::make_bytes_n(uint32_t n) { return BytesN{n}; }
ScSpecTypeDef ScSpecTypeDef::make_udt(StringM<60> name) { return Udt{std::move(name)}; }

std::optional<ScSymbol> ScSymbol::try_from(std::string_view text) {
  auto s = StringM<32>::try_from(text);
  if (!s.ok()) return std::nullopt;
  return ScSymbol{std::move(*s)};
}

// ---------------------------------------------------------------------------
// Enumerations

namespace {

template <class E, class W>
Result<void> write_enum(E e, Limited<W>& w) {
  return w.with_limited_depth(
      [e](Limited<W>& w) { return Codec<int32_t>::write(static_cast<int32_t>(e), w); });
}

template <class E, class R, class Conv>
Result<E> read_enum(Limited<R>& r, Conv conv) {
  return r.with_limited_depth([conv](Limited<R>& r) -> Result<E> {
    auto code = Codec<int32_t>::read(r);
    if (!code.ok()) return code.error();
    return conv(*code);
  });
}

}  // namespace

template <class W>
Result<void> Codec<ScSpecType>::write(const ScSpecType& v, Limited<W>& w) {
  return write_enum(v, w);
}
template <class R>
Result<ScSpecType> Codec<ScSpecType>::read(Limited<R>& r) {
  return read_enum<ScSpecType>(r, sc_spec_type_from_i32);
}

template <class W>
Result<void> Codec<ScSpecEntryKind>::write(const ScSpecEntryKind& v, Limited<W>& w) {
  return write_enum(v, w);
}
template <class R>
Result<ScSpecEntryKind> Codec<ScSpecEntryKind>::read(Limited<R>& r) {
  return read_enum<ScSpecEntryKind>(r, sc_spec_entry_kind_from_i32);
}

template <class W>
Result<void> Codec<ScSpecUdtUnionCaseV0Kind>::write(const ScSpecUdtUnionCaseV0Kind& v,
                                                    Limited<W>& w) {
  return write_enum(v, w);
}
template <class R>
Result<ScSpecUdtUnionCaseV0Kind> Codec<ScSpecUdtUnionCaseV0Kind>::read(Limited<R>& r) {
  return read_enum<ScSpecUdtUnionCaseV0Kind>(r, sc_spec_udt_union_case_v0_kind_from_i32);
}

// ---------------------------------------------------------------------------
// Type definitions

template <class W>
Result<void> Codec<ScSpecTypeOption>::write(const ScSpecTypeOption& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.value_type, w); });
}
template <class R>
Result<ScSpecTypeOption> Codec<ScSpecTypeOption>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeOption> {
    READ_FIELD(Box<ScSpecTypeDef>, value_type);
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
    READ_FIELD(Box<ScSpecTypeDef>, ok_type);
    READ_FIELD(Box<ScSpecTypeDef>, error_type);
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
    READ_FIELD(Box<ScSpecTypeDef>, element_type);
    return ScSpecTypeVec{std::move(element_type)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeMap>::write(const ScSpecTypeMap& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.key_type, w));
    return write_xdr(v.value_type, w);
  });
}
template <class R>
Result<ScSpecTypeMap> Codec<ScSpecTypeMap>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeMap> {
    READ_FIELD(Box<ScSpecTypeDef>, key_type);
    READ_FIELD(Box<ScSpecTypeDef>, value_type);
    return ScSpecTypeMap{std::move(key_type), std::move(value_type)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeTuple>::write(const ScSpecTypeTuple& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.value_types, w); });
}
template <class R>
Result<ScSpecTypeTuple> Codec<ScSpecTypeTuple>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeTuple> {
    READ_FIELD(TypeDefs12, value_types);
    return ScSpecTypeTuple{std::move(value_types)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeBytesN>::write(const ScSpecTypeBytesN& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.n, w); });
}
template <class R>
Result<ScSpecTypeBytesN> Codec<ScSpecTypeBytesN>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeBytesN> {
    READ_FIELD(uint32_t, n);
    return ScSpecTypeBytesN{n};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeUdt>::write(const ScSpecTypeUdt& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.name, w); });
}
template <class R>
Result<ScSpecTypeUdt> Codec<ScSpecTypeUdt>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeUdt> {
    READ_FIELD(StringM<60>, name);
    return ScSpecTypeUdt{std::move(name)};
  });
}

template <class W>
Result<void> Codec<ScSpecTypeDef>::write(const ScSpecTypeDef& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.discriminant(), w));
    return std::visit(
        [&](const auto& alt) -> Result<void> {
          using A = std::decay_t<decltype(alt)>;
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
Result<ScSpecTypeDef> Codec<ScSpecTypeDef>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecTypeDef> {
    READ_FIELD(ScSpecType, kind);
    // Reads the payload record `P` of the alternative `A`.
    auto payload = [&r]<class A>() -> Result<ScSpecTypeDef> {
      auto p = Codec<A>::read(r);
      if (!p.ok()) return p.error();
      return ScSpecTypeDef(std::move(*p));
    };
    switch (kind) {
      case ScSpecType::Option: return payload.template operator()<ScSpecTypeDef::Option>();
      case ScSpecType::Result: return payload.template operator()<ScSpecTypeDef::Result>();
      case ScSpecType::Vec: return payload.template operator()<ScSpecTypeDef::Vec>();
      case ScSpecType::Map: return payload.template operator()<ScSpecTypeDef::Map>();
      case ScSpecType::Tuple: return payload.template operator()<ScSpecTypeDef::Tuple>();
      case ScSpecType::BytesN: return payload.template operator()<ScSpecTypeDef::BytesN>();
      case ScSpecType::Udt: return payload.template operator()<ScSpecTypeDef::Udt>();
      default: return plain(kind);
    }
  });
}

// ---------------------------------------------------------------------------
// Entries

template <class W>
Result<void> Codec<ScSymbol>::write(const ScSymbol& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) { return write_xdr(v.value, w); });
}
template <class R>
Result<ScSymbol> Codec<ScSymbol>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSymbol> {
    READ_FIELD(StringM<32>, value);
    return ScSymbol{std::move(value)};
  });
}

template <class W>
Result<void> Codec<ScSpecFunctionInputV0>::write(const ScSpecFunctionInputV0& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    TRY(write_xdr(v.name, w));
    return write_xdr(v.type_, w);
  });
}
template <class R>
Result<ScSpecFunctionInputV0> Codec<ScSpecFunctionInputV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecFunctionInputV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(StringM<30>, name);
    READ_FIELD(ScSpecTypeDef, type_);
    return ScSpecFunctionInputV0{std::move(doc), std::move(name), std::move(type_)};
  });
}

template <class W>
Result<void> Codec<ScSpecFunctionV0>::write(const ScSpecFunctionV0& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    TRY(write_xdr(v.name, w));
    TRY(write_xdr(v.inputs, w));
    return write_xdr(v.outputs, w);
  });
}
template <class R>
Result<ScSpecFunctionV0> Codec<ScSpecFunctionV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecFunctionV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(ScSymbol, name);
    READ_FIELD(Inputs10, inputs);
    READ_FIELD(TypeDefs1, outputs);
    return ScSpecFunctionV0{std::move(doc), std::move(name), std::move(inputs),
                            std::move(outputs)};
  });
}

template <class W>
Result<void> Codec<ScSpecUdtStructFieldV0>::write(const ScSpecUdtStructFieldV0& v,
                                                  Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    TRY(write_xdr(v.name, w));
    return write_xdr(v.type_, w);
  });
}
template <class R>
Result<ScSpecUdtStructFieldV0> Codec<ScSpecUdtStructFieldV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecUdtStructFieldV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(StringM<30>, name);
    READ_FIELD(ScSpecTypeDef, type_);
    return ScSpecUdtStructFieldV0{std::move(doc), std::move(name), std::move(type_)};
  });
}

// The four user-defined type records share the layout doc, lib, name, list.
#define UDT_CODEC(T, LIST, FIELD)                                             \
  template <class W>                                                          \
  Result<void> Codec<T>::write(const T& v, Limited<W>& w) {                   \
    return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {          \
      TRY(write_xdr(v.doc, w));                                               \
      TRY(write_xdr(v.lib, w));                                               \
      TRY(write_xdr(v.name, w));                                              \
      return write_xdr(v.FIELD, w);                                           \
    });                                                                       \
  }                                                                           \
  template <class R>                                                          \
  Result<T> Codec<T>::read(Limited<R>& r) {                                   \
    return r.with_limited_depth([](Limited<R>& r) -> Result<T> {              \
      READ_FIELD(StringM<1024>, doc);                                         \
      READ_FIELD(StringM<80>, lib);                                           \
      READ_FIELD(StringM<60>, name);                                          \
      READ_FIELD(LIST, FIELD);                                                \
      return T{std::move(doc), std::move(lib), std::move(name), std::move(FIELD)}; \
    });                                                                       \
  }

UDT_CODEC(ScSpecUdtStructV0, Fields40, fields)
UDT_CODEC(ScSpecUdtUnionV0, UnionCases50, cases)
UDT_CODEC(ScSpecUdtEnumV0, EnumCases50, cases)
UDT_CODEC(ScSpecUdtErrorEnumV0, ErrorCases50, cases)

template <class W>
Result<void> Codec<ScSpecUdtUnionCaseVoidV0>::write(const ScSpecUdtUnionCaseVoidV0& v,
                                                    Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    return write_xdr(v.name, w);
  });
}
template <class R>
Result<ScSpecUdtUnionCaseVoidV0> Codec<ScSpecUdtUnionCaseVoidV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecUdtUnionCaseVoidV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(StringM<60>, name);
    return ScSpecUdtUnionCaseVoidV0{std::move(doc), std::move(name)};
  });
}

template <class W>
Result<void> Codec<ScSpecUdtUnionCaseTupleV0>::write(const ScSpecUdtUnionCaseTupleV0& v,
                                                     Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    TRY(write_xdr(v.name, w));
    return write_xdr(v.type_, w);
  });
}
template <class R>
Result<ScSpecUdtUnionCaseTupleV0> Codec<ScSpecUdtUnionCaseTupleV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecUdtUnionCaseTupleV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(StringM<60>, name);
    READ_FIELD(TypeDefs12, type_);
    return ScSpecUdtUnionCaseTupleV0{std::move(doc), std::move(name), std::move(type_)};
  });
}

template <class W>
Result<void> Codec<ScSpecUdtUnionCaseV0>::write(const ScSpecUdtUnionCaseV0& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.discriminant(), w));
    return std::visit([&](const auto& alt) { return write_xdr(alt, w); }, v.value);
  });
}
template <class R>
Result<ScSpecUdtUnionCaseV0> Codec<ScSpecUdtUnionCaseV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecUdtUnionCaseV0> {
    READ_FIELD(ScSpecUdtUnionCaseV0Kind, kind);
    if (kind == ScSpecUdtUnionCaseV0Kind::VoidV0) {
      READ_FIELD(ScSpecUdtUnionCaseVoidV0, c);
      return ScSpecUdtUnionCaseV0{std::move(c)};
    }
    READ_FIELD(ScSpecUdtUnionCaseTupleV0, c);
    return ScSpecUdtUnionCaseV0{std::move(c)};
  });
}

template <class W>
Result<void> Codec<ScSpecUdtEnumCaseV0>::write(const ScSpecUdtEnumCaseV0& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    TRY(write_xdr(v.name, w));
    return write_xdr(v.value, w);
  });
}
template <class R>
Result<ScSpecUdtEnumCaseV0> Codec<ScSpecUdtEnumCaseV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecUdtEnumCaseV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(StringM<60>, name);
    READ_FIELD(uint32_t, value);
    return ScSpecUdtEnumCaseV0{std::move(doc), std::move(name), value};
  });
}

template <class W>
Result<void> Codec<ScSpecUdtErrorEnumCaseV0>::write(const ScSpecUdtErrorEnumCaseV0& v,
                                                    Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.doc, w));
    TRY(write_xdr(v.name, w));
    return write_xdr(v.value, w);
  });
}
template <class R>
Result<ScSpecUdtErrorEnumCaseV0> Codec<ScSpecUdtErrorEnumCaseV0>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecUdtErrorEnumCaseV0> {
    READ_FIELD(StringM<1024>, doc);
    READ_FIELD(StringM<60>, name);
    READ_FIELD(uint32_t, value);
    return ScSpecUdtErrorEnumCaseV0{std::move(doc), std::move(name), value};
  });
}

template <class W>
Result<void> Codec<ScSpecEntry>::write(const ScSpecEntry& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    TRY(write_xdr(v.discriminant(), w));
    return std::visit([&](const auto& alt) { return write_xdr(alt, w); }, v.value);
  });
}
template <class R>
Result<ScSpecEntry> Codec<ScSpecEntry>::read(Limited<R>& r) {
  return r.with_limited_depth([](Limited<R>& r) -> Result<ScSpecEntry> {
    READ_FIELD(ScSpecEntryKind, kind);
    // Reads the record `T` of the entry's alternative.
    auto record = [&r]<class T>() -> Result<ScSpecEntry> {
      auto rec = Codec<T>::read(r);
      if (!rec.ok()) return rec.error();
      return ScSpecEntry{std::move(*rec)};
    };
    switch (kind) {
      case ScSpecEntryKind::FunctionV0: return record.template operator()<ScSpecFunctionV0>();
      case ScSpecEntryKind::UdtStructV0: return record.template operator()<ScSpecUdtStructV0>();
      case ScSpecEntryKind::UdtUnionV0: return record.template operator()<ScSpecUdtUnionV0>();
      case ScSpecEntryKind::UdtEnumV0: return record.template operator()<ScSpecUdtEnumV0>();
      case ScSpecEntryKind::UdtErrorEnumV0:
        return record.template operator()<ScSpecUdtErrorEnumV0>();
    }
    return ErrorKind::Invalid;
  });
}

// ---------------------------------------------------------------------------
// The streams the codecs are compiled for.

#define INSTANTIATE(T)                                                                   \
  template Result<void> Codec<T>::write<VecWriter>(const T&, Limited<VecWriter>&);       \
  template Result<T> Codec<T>::read<SliceReader>(Limited<SliceReader>&);                 \
  template Result<T> Codec<T>::read<BufReader<SliceReader>>(Limited<BufReader<SliceReader>>&);

INSTANTIATE(ScSpecType)
INSTANTIATE(ScSpecTypeOption)
INSTANTIATE(ScSpecTypeResult)
INSTANTIATE(ScSpecTypeVec)
INSTANTIATE(ScSpecTypeMap)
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
