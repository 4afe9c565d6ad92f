// `contracttype` on a struct with named fields: the struct travels as a map
// keyed by its field names, the fields taken in the byte order of their
// names (`r#` kept) wherever the map is read or written.
#include <algorithm>
#include <string>
#include <string_view>

#include "macros/arbitrary.hpp"
#include "macros/derive_type.hpp"
#include "macros/doc.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

namespace {

using toolkit::SpanId;
using toolkit::TokenStream;

// This figure feeds the error text alone. The bound that decides is the 30 in StringM<30> in
// field_step, so change the two together or the message will state a wrong limit.
constexpr std::size_t kMaxFieldName = 30;

// What one field's step hands to the output, as parallel lists.
struct FieldParts {
  std::vector<xdr::ScSpecUdtStructFieldV0> specs;
  std::vector<TokenStream> idents;   // `{field}`
  std::vector<TokenStream> names;    // `{name}`
  std::vector<TokenStream> indexes;  // `{i}`
  // The field's four conversions, each at the place of its type as written.
  std::vector<TokenStream> from_val, to_val, from_xdr, to_xdr;
};

void field_step(const TokenStream& crate_path, const toolkit::Field& field, std::size_t i,
                FieldParts& out, toolkit::Errors& errors) {
  const toolkit::TokenTree& ident = field.ident;
  const std::string& name = ident.text;
  xdr::ScSpecUdtStructFieldV0 spec;
  spec.doc = docs_from_attrs(field.attrs);
  if (auto n = xdr::StringM<30>::try_from(std::string_view(name))) {
    spec.name = std::move(*n);
  } else {
    errors.push_back(toolkit::error_at(
        ident.span, "struct field name is too long: " + std::to_string(name.size()) + ", max is " +
                        std::to_string(kMaxFieldName)));
  }
  spec.type_ = map_member_type(field.ty, errors);
  out.specs.push_back(std::move(spec));
  out.idents.push_back({ident});
  out.names.push_back({toolkit::make_str_literal(name)});
  out.indexes.push_back({toolkit::make_unsuffixed_int(i)});

  const toolkit::QuoteVars vars = {{"C", crate_path}, {"field", ident}, {"i", out.indexes.back()}};
  const SpanId at = toolkit::located_at(field.ty.first());
  out.from_val.push_back(toolkit::quote(
      "vals[$i].try_into_val(env).map_err(|_| $C::ConversionError)?,", vars, at));
  out.to_val.push_back(toolkit::quote(
      "(&val.$field).try_into_val(env).map_err(|_| ConversionError)?", vars, at));
  out.from_xdr.push_back(
      toolkit::quote("rv.try_into_val(env).map_err(|_| $C::xdr::Error::Invalid)?", vars, at));
  out.to_xdr.push_back(toolkit::quote(
      "::core::convert::TryInto::try_into(&val.$field).map_err(|_| $C::xdr::Error::Invalid)?,",
      vars, at));
}

constexpr std::string_view kConversions = R"(
impl $C::TryFromVal<$C::Env, $C::Val> for $T {
    type Error = $C::ConversionError;
    fn try_from_val(env: &$C::Env, val: &$C::Val) -> ::core::result::Result<Self,
        $C::ConversionError> {
        use $C::{TryIntoVal, EnvBase, ConversionError, Val, MapObject};
        const KEYS: [&'static str; $n] = [$($name),*];
        let mut vals: [Val; $n] = [Val::VOID.to_val(); $n];
        let map: MapObject = ::core::convert::TryInto::try_into(val).map_err(|_| ConversionError)?;
        env.map_unpack_to_slice(map, &KEYS, &mut vals).map_err(|_| ConversionError)?;
        ::core::result::Result::Ok(Self {
            $($field: $from_val)*
        })
    }
}
impl $C::TryFromVal<$C::Env, $T> for $C::Val {
    type Error = $C::ConversionError;
    fn try_from_val(env: &$C::Env, val: &$T) -> ::core::result::Result<Self, $C::ConversionError> {
        use $C::{TryIntoVal, EnvBase, ConversionError, Val};
        const KEYS: [&'static str; $n] = [$($name),*];
        let vals: [Val; $n] = [
            $($to_val),*
        ];
        ::core::result::Result::Ok(env.map_new_from_slices(&KEYS, &vals).map_err(|_|
            ConversionError)?.into())
    }
}
impl $C::TryFromVal<$C::Env, $C::xdr::ScMap> for $T {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &$C::Env, val: &$C::xdr::ScMap) -> ::core::result::Result<Self,
        $C::xdr::Error> {
        use $C::xdr::Validate;
        use $C::TryIntoVal;
        let map = val;
        if map.len() != $n {
            return ::core::result::Result::Err($C::xdr::Error::Invalid);
        }
        map.validate()?;
        ::core::result::Result::Ok(Self {
            $($field: {
                let key: $C::xdr::ScVal = $C::xdr::ScSymbol(
                    ::core::convert::TryInto::try_into($name).map_err(|_| $C::xdr::Error::Invalid)?
                )
                .into();
                let idx = map
                    .binary_search_by_key(&key, |entry| entry.key.clone())
                    .map_err(|_| $C::xdr::Error::Invalid)?;
                let rv: $C::Val =
                    (&map[idx].val.clone()).try_into_val(env).map_err(|_| $C::xdr::Error::Invalid)?;
                $from_xdr
            },)*
        })
    }
}
impl $C::TryFromVal<$C::Env, $C::xdr::ScVal> for $T {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &$C::Env, val: &$C::xdr::ScVal) -> ::core::result::Result<Self,
        $C::xdr::Error> {
        if let $C::xdr::ScVal::Map(::core::option::Option::Some(map)) = val {
            <_ as $C::TryFromVal<_, _>>::try_from_val(env, map)
        } else {
            ::core::result::Result::Err($C::xdr::Error::Invalid)
        }
    }
}
impl ::core::convert::TryFrom<&$T> for $C::xdr::ScMap {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from(val: &$T) -> ::core::result::Result<Self, $C::xdr::Error> {
        extern crate alloc;
        use $C::TryFromVal;
        $C::xdr::ScMap::sorted_from(alloc::vec![
            $($C::xdr::ScMapEntry {
                key: $C::xdr::ScSymbol(
                    ::core::convert::TryInto::try_into($name).map_err(|_| $C::xdr::Error::Invalid)?
                )
                .into(),
                val: $to_xdr
            },)*
        ])
    }
}
)";

}  // namespace

TokenStream derive_type_struct(const TokenStream& crate_path, const toolkit::Visibility& vis,
                               const toolkit::TokenTree& ident,
                               const std::vector<toolkit::Attribute>& attrs,
                               const std::vector<toolkit::Field>& fields, bool spec,
                               const std::optional<std::string>& lib) {
  // Stable sort by the names' bytes (`std::string` compares as unsigned
  // bytes).
  std::vector<const toolkit::Field*> sorted;
  sorted.reserve(fields.size());
  for (const toolkit::Field& f : fields) sorted.push_back(&f);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const toolkit::Field* a, const toolkit::Field* b) {
                     return a->ident->text < b->ident->text;
                   });

  toolkit::Errors errors;
  FieldParts parts;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    field_step(crate_path, *sorted[i], i, parts, errors);
  }
  if (!errors.empty()) return toolkit::to_compile_errors(errors);

  TokenStream out;
  if (spec) out = struct_spec_tokens(ident, attrs, lib, std::move(parts.specs));
  toolkit::quote_into(out, kConversions,
                      {
                          {"C", crate_path},
                          {"T", ident},
                          {"n", toolkit::make_suffixed_int(fields.size(), "usize")},
                          {"field", std::move(parts.idents)},
                          {"name", std::move(parts.names)},
                          {"i", std::move(parts.indexes)},
                          {"from_val", std::move(parts.from_val)},
                          {"to_val", std::move(parts.to_val)},
                          {"from_xdr", std::move(parts.from_xdr)},
                          {"to_xdr", std::move(parts.to_xdr)},
                      });
  append_xdr_forwarding(out, crate_path, ident, "Map");
  toolkit::append(out, derive_arbitrary_struct(crate_path, vis, ident, fields));
  return out;
}

}  // namespace quorvan::macros
