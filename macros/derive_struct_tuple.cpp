// `contracttype` on a struct with positional fields: the struct travels as a
// vector of its fields in declaration order; the spec names the fields by
// their positions, "0", "1", ...
#include <string>

#include "macros/arbitrary.hpp"
#include "macros/derive_type.hpp"
#include "macros/doc.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;

// Each `$(...)` repeat steps through its lists in parallel, so `indexes` and the conversion lists
// need one entry per field. The pieces put in for `$from_val`, `$to_val`, `$from_xdr` and
// `$to_xdr` are written against names bound here (`vals`, `env`, `val`, `rv`, the imported
// `ConversionError`), so renaming one means changing both places. The ScVec length test stands
// before `&vec[$i]`, which would otherwise panic on a short vector and ignore the extra elements
// of a long one. `$($to_xdr)*` has no separator because each piece brings its own comma.
constexpr std::string_view kTupleConversions = R"(
impl $C::TryFromVal<$C::Env, $C::Val> for $T {
    type Error = $C::ConversionError;
    #[inline(always)]
    fn try_from_val(env: &$C::Env, val: &$C::Val) -> ::core::result::Result<Self,
        $C::ConversionError> {
        use $C::{TryIntoVal, EnvBase, ConversionError, VecObject, Val};
        let vec: VecObject = ::core::convert::TryInto::try_into(*val).map_err(|_| ConversionError)?;
        let mut vals: [Val; $n] = [Val::VOID.to_val(); $n];
        env.vec_unpack_to_slice(vec, &mut vals).map_err(|_| ConversionError)?;
        ::core::result::Result::Ok(Self {
            $($i: $from_val),*
        })
    }
}
impl $C::TryFromVal<$C::Env, $T> for $C::Val {
    type Error = $C::ConversionError;
    #[inline(always)]
    fn try_from_val(env: &$C::Env, val: &$T) -> ::core::result::Result<Self, $C::ConversionError> {
        use $C::{TryIntoVal, EnvBase, ConversionError, Val};
        let vals: [Val; $n] = [
            $($to_val),*
        ];
        ::core::result::Result::Ok(env.vec_new_from_slice(&vals).map_err(|_|
            ConversionError)?.into())
    }
}
impl $C::TryFromVal<$C::Env, $C::xdr::ScVec> for $T {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &$C::Env, val: &$C::xdr::ScVec) -> ::core::result::Result<Self,
        $C::xdr::Error> {
        use $C::xdr::Validate;
        use $C::TryIntoVal;
        let vec = val;
        if vec.len() != $n {
            return ::core::result::Result::Err($C::xdr::Error::Invalid);
        }
        ::core::result::Result::Ok(Self {
            $($i: {
                let rv: $C::Val =
                    (&vec[$i].clone()).try_into_val(env).map_err(|_| $C::xdr::Error::Invalid)?;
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
        if let $C::xdr::ScVal::Vec(::core::option::Option::Some(vec)) = val {
            <_ as $C::TryFromVal<_, _>>::try_from_val(env, vec)
        } else {
            ::core::result::Result::Err($C::xdr::Error::Invalid)
        }
    }
}
impl ::core::convert::TryFrom<&$T> for $C::xdr::ScVec {
    type Error = $C::xdr::Error;
    #[inline(always)]
    fn try_from(val: &$T) -> ::core::result::Result<Self, $C::xdr::Error> {
        extern crate alloc;
        use $C::TryFromVal;
        ::core::result::Result::Ok($C::xdr::ScVec(::core::convert::TryInto::try_into(alloc::vec![
            $($to_xdr)*
        ])?))
    }
}
)";

}  // namespace

// Walks the fields once, collecting spec entries and conversion pieces side by side, then joins
// spec, conversions, forwarding impls and the arbitrary type into one stream. With `spec` false
// only the spec record is left out; the field types are still mapped, so an unsupported type is an
// error either way.
TokenStream derive_type_struct_tuple(const TokenStream& crate_path, const toolkit::Visibility& vis,
                                     const toolkit::TokenTree& ident,
                                     const std::vector<toolkit::Attribute>& attrs,
                                     const std::vector<toolkit::Field>& fields, bool spec,
                                     const std::optional<std::string>& lib) {
  toolkit::Errors errors;
  std::vector<xdr::ScSpecUdtStructFieldV0> specs;
  // Unsuffixed because the literals also serve as field labels in `Self { 0: ... }`, where Rust
  // rejects `0usize`.
  std::vector<TokenStream> indexes;  // `{i}`
  // Each field's four conversions, at the place of its type as written.
  std::vector<TokenStream> from_val, to_val, from_xdr, to_xdr;
  specs.reserve(fields.size());
  indexes.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    xdr::ScSpecUdtStructFieldV0 field;
    field.doc = docs_from_attrs(fields[i].attrs);
    // A decimal position always fits the name's bound.
    field.name = unwrap(xdr::StringM<30>::try_from(std::to_string(i)));
    // A type that fails to map adds to `errors` and yields a default definition, so the loop goes
    // on and the bad fields are reported together.
    field.type_ = map_member_type(fields[i].ty, errors);
    specs.push_back(std::move(field));
    indexes.push_back({toolkit::make_unsuffixed_int(i)});

    const toolkit::SpanId at = toolkit::located_at(fields[i].ty.first());
    // The position too: in `&val.1` it ends the expression the compiler
    // reports a missing conversion under.
    const toolkit::QuoteVars vars = {{"C", crate_path},
                                     {"i", {toolkit::make_unsuffixed_int(i, at)}}};
    // For field 1 this gives `vals[1].try_into_val(env)`; the index is in range because the
    // template sizes `vals` by the field count.
    from_val.push_back(
        toolkit::quote("vals[$i].try_into_val(env).map_err(|_| ConversionError)?", vars, at));
    to_val.push_back(
        toolkit::quote("(&val.$i).try_into_val(env).map_err(|_| ConversionError)?", vars, at));
    // `rv` is the host value the template makes from the XDR element just before this piece, so
    // XDR input reaches the field type in two steps, through `Val`.
    from_xdr.push_back(
        toolkit::quote("rv.try_into_val(env).map_err(|_| $C::xdr::Error::Invalid)?", vars, at));
    to_xdr.push_back(toolkit::quote(
        "::core::convert::TryInto::try_into(&val.$i).map_err(|_| $C::xdr::Error::Invalid)?,", vars,
        at));
  }
  // This must come before the spec is built, since `specs` holds a default type for each field
  // that failed. The result is then the errors alone.
  if (!errors.empty()) return toolkit::to_compile_errors(errors);

  TokenStream out;
  // Building the record can panic, for instance on a type name over its 60 bound, and that check
  // runs only when `spec` is set.
  if (spec) out = struct_spec_tokens(ident, attrs, lib, std::move(specs));
  toolkit::quote_into(out, kTupleConversions,
                      {
                          {"C", crate_path},
                          {"T", ident},
                          {"n", toolkit::make_suffixed_int(fields.size(), "usize")},
                          {"i", std::move(indexes)},
                          {"from_val", std::move(from_val)},
                          {"to_val", std::move(to_val)},
                          {"from_xdr", std::move(from_xdr)},
                          {"to_xdr", std::move(to_xdr)},
                      });
  // These impls pass `&val` on to `TryFrom<&T> for ScVec`, the last impl of the template, and
  // would not compile without it.
  append_xdr_forwarding(out, crate_path, ident, "Vec");
  toolkit::append(out, derive_arbitrary_struct_tuple(crate_path, vis, ident, fields));
  return out;
}

}  // namespace quorvan::macros
