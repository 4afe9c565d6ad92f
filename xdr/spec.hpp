// Contract spec records: type definitions (`ScSpecTypeDef`) and the entries
// of the spec section (`ScSpecEntry`), with their XDR codecs.
//
// Encode an entry:   xdr::to_xdr(entry, xdr::Limits{500, 16777216})
// Decode a section:  xdr::Limited<xdr::SliceReader> r(xdr::SliceReader(bytes), limits);
//                    auto it = xdr::read_xdr_iter<xdr::ScSpecEntry>(r);
//                    while (auto item = it.next()) { if (!*item) ...; use item->value(); }
//
// The record codecs are compiled for the writer `VecWriter` and the readers
// `SliceReader` and `BufReader<SliceReader>`.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "xdr/bounded.hpp"
#include "xdr/codec.hpp"

namespace quorvan::xdr {

// ---------------------------------------------------------------------------
// Type definitions

// The type codes of a spec type definition. The gaps (15, 18, 1003) are part
// of the format.
enum class ScSpecType : int32_t {
  Val = 0,
  Bool = 1,
  Void = 2,
  Error = 3,
  U32 = 4,
  I32 = 5,
  U64 = 6,
  I64 = 7,
  Timepoint = 8,
  Duration = 9,
  U128 = 10,
  I128 = 11,
  U256 = 12,
  I256 = 13,
  Bytes = 14,
  String = 16,
  Symbol = 17,
  Address = 19,
  Option = 1000,
  Result = 1001,
  Vec = 1002,
  Map = 1004,
  Tuple = 1005,
  BytesN = 1006,
  Udt = 2000,
};

// The member with code `code`, or Invalid.
Result<ScSpecType> sc_spec_type_from_i32(int32_t code);

struct ScSpecTypeDef;

// Payload of `ScSpecTypeDef::Option`.
struct ScSpecTypeOption {
  Box<ScSpecTypeDef> value_type;
  bool operator==(const ScSpecTypeOption&) const = default;
};

// Payload of `ScSpecTypeDef::Result`.
struct ScSpecTypeResult {
  Box<ScSpecTypeDef> ok_type;
  Box<ScSpecTypeDef> error_type;
  bool operator==(const ScSpecTypeResult&) const = default;
};

// Payload of `ScSpecTypeDef::Vec`.
struct ScSpecTypeVec {
  Box<ScSpecTypeDef> element_type;
  bool operator==(const ScSpecTypeVec&) const = default;
};

// Payload of `ScSpecTypeDef::Map`.
struct ScSpecTypeMap {
  Box<ScSpecTypeDef> key_type;
  Box<ScSpecTypeDef> value_type;
  bool operator==(const ScSpecTypeMap&) const = default;
};

// Payload of `ScSpecTypeDef::Tuple`.
struct ScSpecTypeTuple {
  VecM<ScSpecTypeDef, 12> value_types;
  bool operator==(const ScSpecTypeTuple&) const = default;
};

// Payload of `ScSpecTypeDef::BytesN`: the length in bytes.
struct ScSpecTypeBytesN {
  uint32_t n = 0;
  bool operator==(const ScSpecTypeBytesN&) const = default;
};

// Payload of `ScSpecTypeDef::Udt`: the user-defined type's name.
struct ScSpecTypeUdt {
  StringM<60> name;
  bool operator==(const ScSpecTypeUdt&) const = default;
};

// A spec type definition: one alternative per `ScSpecType` member, in the
// same order. The recursive payloads sit behind owned pointers; copies are
// deep. Inspect with `discriminant()` and std::get_if on `value`, e.g.
// `std::get_if<ScSpecTypeDef::Option>(&t.value)` gives a Box<ScSpecTypeOption>.
struct ScSpecTypeDef {
  struct Val {
    bool operator==(const Val&) const = default;
  };
  struct Bool {
    bool operator==(const Bool&) const = default;
  };
  struct Void {
    bool operator==(const Void&) const = default;
  };
  struct Error {
    bool operator==(const Error&) const = default;
  };
  struct U32 {
    bool operator==(const U32&) const = default;
  };
  struct I32 {
    bool operator==(const I32&) const = default;
  };
  struct U64 {
    bool operator==(const U64&) const = default;
  };
  struct I64 {
    bool operator==(const I64&) const = default;
  };
  struct Timepoint {
    bool operator==(const Timepoint&) const = default;
  };
  struct Duration {
    bool operator==(const Duration&) const = default;
  };
  struct U128 {
    bool operator==(const U128&) const = default;
  };
  struct I128 {
    bool operator==(const I128&) const = default;
  };
  struct U256 {
    bool operator==(const U256&) const = default;
  };
  struct I256 {
    bool operator==(const I256&) const = default;
  };
  struct Bytes {
    bool operator==(const Bytes&) const = default;
  };
  struct String {
    bool operator==(const String&) const = default;
  };
  struct Symbol {
    bool operator==(const Symbol&) const = default;
  };
  struct Address {
    bool operator==(const Address&) const = default;
  };
  using Option = Box<ScSpecTypeOption>;
  using Result = Box<ScSpecTypeResult>;
  using Vec = Box<ScSpecTypeVec>;
  using Map = Box<ScSpecTypeMap>;
  using Tuple = Box<ScSpecTypeTuple>;
  using BytesN = ScSpecTypeBytesN;
  using Udt = ScSpecTypeUdt;

  using Value = std::variant<Val, Bool, Void, Error, U32, I32, U64, I64, Timepoint, Duration, U128,
                             I128, U256, I256, Bytes, String, Symbol, Address, Option, Result, Vec,
                             Map, Tuple, BytesN, Udt>;
  Value value;

  // `Val`.
  ScSpecTypeDef() = default;
  // From one alternative, e.g. ScSpecTypeDef(ScSpecTypeDef::U32{}).
  template <class A>
    requires std::is_constructible_v<Value, A&&> && (!std::is_same_v<std::decay_t<A>, ScSpecTypeDef>)
  ScSpecTypeDef(A&& alternative) : value(std::forward<A>(alternative)) {}

  // The `ScSpecType` member of the alternative.
  ScSpecType discriminant() const;

  // The type of a kind without payload. `kind` must be one of those 18
  // members; a kind that carries a payload gives `Val`.
  static ScSpecTypeDef of(ScSpecType kind);
  static ScSpecTypeDef make_option(ScSpecTypeDef value_type);
  static ScSpecTypeDef make_result(ScSpecTypeDef ok_type, ScSpecTypeDef error_type);
  static ScSpecTypeDef make_vec(ScSpecTypeDef element_type);
  static ScSpecTypeDef make_map(ScSpecTypeDef key_type, ScSpecTypeDef value_type);
  static ScSpecTypeDef make_tuple(VecM<ScSpecTypeDef, 12> value_types);
  static ScSpecTypeDef make_bytes_n(uint32_t n);
  static ScSpecTypeDef make_udt(StringM<60> name);

  bool operator==(const ScSpecTypeDef&) const = default;
};

// ---------------------------------------------------------------------------
// Spec entries

// The kinds of spec entry.
enum class ScSpecEntryKind : int32_t {
  FunctionV0 = 0,
  UdtStructV0 = 1,
  UdtUnionV0 = 2,
  UdtEnumV0 = 3,
  UdtErrorEnumV0 = 4,
};

// The member with value `code`, or Invalid.
Result<ScSpecEntryKind> sc_spec_entry_kind_from_i32(int32_t code);

// The kinds of union case.
enum class ScSpecUdtUnionCaseV0Kind : int32_t {
  VoidV0 = 0,
  TupleV0 = 1,
};

// The member with value `code`, or Invalid.
Result<ScSpecUdtUnionCaseV0Kind> sc_spec_udt_union_case_v0_kind_from_i32(int32_t code);

// A contract function's name: at most 32 bytes.
struct ScSymbol {
  StringM<32> value;

  // The text's bytes when there are at most 32 of them; nothing otherwise.
  // Any characters pass.
  static std::optional<ScSymbol> try_from(std::string_view text);

  // The inner string.
  const StringM<32>& operator*() const { return value; }
  const StringM<32>* operator->() const { return &value; }

  bool operator==(const ScSymbol&) const = default;
};

// One parameter of a function.
struct ScSpecFunctionInputV0 {
  StringM<1024> doc;
  StringM<30> name;
  ScSpecTypeDef type_;
  bool operator==(const ScSpecFunctionInputV0&) const = default;
};

// A contract function.
struct ScSpecFunctionV0 {
  StringM<1024> doc;
  ScSymbol name;
  VecM<ScSpecFunctionInputV0, 10> inputs;
  VecM<ScSpecTypeDef, 1> outputs;  // empty for no result
  bool operator==(const ScSpecFunctionV0&) const = default;
};

// One field of a struct.
struct ScSpecUdtStructFieldV0 {
  StringM<1024> doc;
  StringM<30> name;
  ScSpecTypeDef type_;
  bool operator==(const ScSpecUdtStructFieldV0&) const = default;
};

// A struct type.
struct ScSpecUdtStructV0 {
  StringM<1024> doc;
  StringM<80> lib;
  StringM<60> name;
  VecM<ScSpecUdtStructFieldV0, 40> fields;
  bool operator==(const ScSpecUdtStructV0&) const = default;
};

// A union case without values.
struct ScSpecUdtUnionCaseVoidV0 {
  StringM<1024> doc;
  StringM<60> name;
  bool operator==(const ScSpecUdtUnionCaseVoidV0&) const = default;
};

// A union case with values.
struct ScSpecUdtUnionCaseTupleV0 {
  StringM<1024> doc;
  StringM<60> name;
  VecM<ScSpecTypeDef, 12> type_;
  bool operator==(const ScSpecUdtUnionCaseTupleV0&) const = default;
};

// A union case: `VoidV0` or `TupleV0`, each holding its record in place.
struct ScSpecUdtUnionCaseV0 {
  using VoidV0 = ScSpecUdtUnionCaseVoidV0;
  using TupleV0 = ScSpecUdtUnionCaseTupleV0;
  std::variant<VoidV0, TupleV0> value;

  // The kind of the alternative.
  ScSpecUdtUnionCaseV0Kind discriminant() const {
    return static_cast<ScSpecUdtUnionCaseV0Kind>(value.index());
  }
  bool operator==(const ScSpecUdtUnionCaseV0&) const = default;
};

// A union type.
struct ScSpecUdtUnionV0 {
  StringM<1024> doc;
  StringM<80> lib;
  StringM<60> name;
  VecM<ScSpecUdtUnionCaseV0, 50> cases;
  bool operator==(const ScSpecUdtUnionV0&) const = default;
};

// One case of an integer enum.
struct ScSpecUdtEnumCaseV0 {
  StringM<1024> doc;
  StringM<60> name;
  uint32_t value = 0;
  bool operator==(const ScSpecUdtEnumCaseV0&) const = default;
};

// An integer enum type.
struct ScSpecUdtEnumV0 {
  StringM<1024> doc;
  StringM<80> lib;
  StringM<60> name;
  VecM<ScSpecUdtEnumCaseV0, 50> cases;
  bool operator==(const ScSpecUdtEnumV0&) const = default;
};

// One case of an error enum.
struct ScSpecUdtErrorEnumCaseV0 {
  StringM<1024> doc;
  StringM<60> name;
  uint32_t value = 0;
  bool operator==(const ScSpecUdtErrorEnumCaseV0&) const = default;
};

// An error enum type.
struct ScSpecUdtErrorEnumV0 {
  StringM<1024> doc;
  StringM<80> lib;
  StringM<60> name;
  VecM<ScSpecUdtErrorEnumCaseV0, 50> cases;
  bool operator==(const ScSpecUdtErrorEnumV0&) const = default;
};

// One spec entry, an alternative per `ScSpecEntryKind` in the same order.
struct ScSpecEntry {
  using FunctionV0 = ScSpecFunctionV0;
  using UdtStructV0 = ScSpecUdtStructV0;
  using UdtUnionV0 = ScSpecUdtUnionV0;
  using UdtEnumV0 = ScSpecUdtEnumV0;
  using UdtErrorEnumV0 = ScSpecUdtErrorEnumV0;
  std::variant<FunctionV0, UdtStructV0, UdtUnionV0, UdtEnumV0, UdtErrorEnumV0> value;

  // The kind of the alternative.
  ScSpecEntryKind discriminant() const { return static_cast<ScSpecEntryKind>(value.index()); }
  bool operator==(const ScSpecEntry&) const = default;
};

// ---------------------------------------------------------------------------
// Codecs (definitions in spec.cpp)

// Records that hold owned pointers decode into a new value; all others
// decode in place.
#define QUORVAN_XDR_DECLARE_CODEC(T)                           \
  template <>                                                  \
  struct Codec<T> {                                            \
    template <class W>                                         \
    static Result<void> write(const T&, Limited<W>&);          \
    template <class R>                                         \
    static Result<void> read_into(Limited<R>&, T&);            \
  };
#define QUORVAN_XDR_DECLARE_BOXED_CODEC(T)                     \
  template <>                                                  \
  struct Codec<T> {                                            \
    template <class W>                                         \
    static Result<void> write(const T&, Limited<W>&);          \
    template <class R>                                         \
    static Result<T> read(Limited<R>&);                        \
  };

QUORVAN_XDR_DECLARE_CODEC(ScSpecType)
QUORVAN_XDR_DECLARE_BOXED_CODEC(ScSpecTypeOption)
QUORVAN_XDR_DECLARE_BOXED_CODEC(ScSpecTypeResult)
QUORVAN_XDR_DECLARE_BOXED_CODEC(ScSpecTypeVec)
QUORVAN_XDR_DECLARE_BOXED_CODEC(ScSpecTypeMap)
QUORVAN_XDR_DECLARE_CODEC(ScSpecTypeTuple)
QUORVAN_XDR_DECLARE_CODEC(ScSpecTypeBytesN)
QUORVAN_XDR_DECLARE_CODEC(ScSpecTypeUdt)
QUORVAN_XDR_DECLARE_CODEC(ScSpecTypeDef)
QUORVAN_XDR_DECLARE_CODEC(ScSpecEntryKind)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtUnionCaseV0Kind)
QUORVAN_XDR_DECLARE_CODEC(ScSymbol)
QUORVAN_XDR_DECLARE_CODEC(ScSpecFunctionInputV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecFunctionV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtStructFieldV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtStructV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtUnionCaseVoidV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtUnionCaseTupleV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtUnionCaseV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtUnionV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtEnumCaseV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtEnumV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtErrorEnumCaseV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecUdtErrorEnumV0)
QUORVAN_XDR_DECLARE_CODEC(ScSpecEntry)

#undef QUORVAN_XDR_DECLARE_CODEC
#undef QUORVAN_XDR_DECLARE_BOXED_CODEC

}  // namespace quorvan::xdr
