/*
 * Runs the tuple-struct derivation on small items parsed from source text and checks the tokens
 * that come out. Some tests decode the published spec entry, others look for pieces of the
 * generated Rust, and one compares the conversions in full for a single field. The span test walks
 * the token tree itself, because printed text does not show where a token points. The error tests
 * expect the compile errors to replace the normal output, with or without a spec.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/derive_type.hpp"
#include "macros/type_test_support.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::macros {
namespace {

using namespace type_test;
using xdr::ScSpecTypeDef;

// Feeds the parts of a parsed item to the derivation as separate arguments. The result is returned
// by value, so a test may pass a temporary item, but it must keep the item in a variable when it
// compares spans or field types afterwards.
toolkit::TokenStream derive(const toolkit::TypeItem& it, bool spec = true,
                            std::string_view path = "quorvan_sdk") {
  return derive_type_struct_tuple(crate_path(path), it.vis, it.ident, it.attrs, it.fields.fields,
                                  spec, std::nullopt);
}

// The item mixes a documented field, a `pub` field and a plain one; neither visibility nor docs
// may shift the positions "0", "1", "2".
TEST(DeriveStructTuple, FieldsByPositionInDeclarationOrder) {
  auto it = item("/// T.\npub struct T(/// Num.\n u32, pub Config, Address);");
  auto out = derive(it);
  auto entry = spec_entry(out);
  ASSERT_TRUE(entry);
  xdr::ScSpecUdtStructV0 expected;
  expected.doc = doc("T.");
  expected.name = name60("T");
  // `Config` is not a built-in type, so it is expected as a reference by name to a user-defined
  // type. A field without a doc comment still has a doc member, an empty one.
  expected.fields = *decltype(expected.fields)::try_from({
      {doc("Num."), name30("0"), ScSpecTypeDef(ScSpecTypeDef::U32{})},
      {doc(""), name30("1"), ScSpecTypeDef::make_udt(name60("Config"))},
      {doc(""), name30("2"), ScSpecTypeDef(ScSpecTypeDef::Address{})},
  });
  EXPECT_EQ(*entry, xdr::ScSpecEntry{expected});
  // The entry alone would not show a mix-up in the generated code, so the label and the `vals`
  // index are checked to agree for each field.
  EXPECT_TRUE(holds(out,
                    "::core::result::Result::Ok(Self { 0: vals[0].try_into_val(env).map_err(|_|"
                    " ConversionError)?,"
                    " 1: vals[1].try_into_val(env).map_err(|_| ConversionError)?,"
                    " 2: vals[2].try_into_val(env).map_err(|_| ConversionError)? })"))
      << toolkit::print(out);
  // Positions are unsuffixed literals.
  EXPECT_FALSE(holds(out, "0usize:"));
}

// The spec is switched off because its tokens would come first and stand in front of the
// conversions compared here. The path `c` shows that every crate reference in the expected text
// comes from the argument.
TEST(DeriveStructTuple, OneFieldExpandsToTheseConversions) {
  auto out = derive(item("struct T(u32);"), false, "c");
  // The cut at the first `const_` drops what the derivation appends after the forwarding impls,
  // namely the arbitrary type. Were the marker absent, `find` would give `npos` and `substr` would
  // keep the whole output for the comparison.
  EXPECT_EQ(squeeze(out).substr(0, squeeze(out).find("const_")), squeeze(R"(
impl c::TryFromVal<c::Env, c::Val> for T {
    type Error = c::ConversionError;
    #[inline(always)]
    fn try_from_val(env: &c::Env, val: &c::Val) -> ::core::result::Result<Self, c::ConversionError> {
        use c::{TryIntoVal, EnvBase, ConversionError, VecObject, Val};
        let vec: VecObject = ::core::convert::TryInto::try_into(*val).map_err(|_| ConversionError)?;
        let mut vals: [Val; 1usize] = [Val::VOID.to_val(); 1usize];
        env.vec_unpack_to_slice(vec, &mut vals).map_err(|_| ConversionError)?;
        ::core::result::Result::Ok(Self { 0: vals[0].try_into_val(env).map_err(|_| ConversionError)? })
    }
}
impl c::TryFromVal<c::Env, T> for c::Val {
    type Error = c::ConversionError;
    #[inline(always)]
    fn try_from_val(env: &c::Env, val: &T) -> ::core::result::Result<Self, c::ConversionError> {
        use c::{TryIntoVal, EnvBase, ConversionError, Val};
        let vals: [Val; 1usize] = [(&val.0).try_into_val(env).map_err(|_| ConversionError)?];
        ::core::result::Result::Ok(env.vec_new_from_slice(&vals).map_err(|_| ConversionError)?.into())
    }
}
impl c::TryFromVal<c::Env, c::xdr::ScVec> for T {
    type Error = c::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &c::Env, val: &c::xdr::ScVec) -> ::core::result::Result<Self, c::xdr::Error> {
        use c::xdr::Validate;
        use c::TryIntoVal;
        let vec = val;
        if vec.len() != 1usize { return ::core::result::Result::Err(c::xdr::Error::Invalid); }
        ::core::result::Result::Ok(Self {
            0: {
                let rv: c::Val = (&vec[0].clone()).try_into_val(env).map_err(|_| c::xdr::Error::Invalid)?;
                rv.try_into_val(env).map_err(|_| c::xdr::Error::Invalid)?
            },
        })
    }
}
impl c::TryFromVal<c::Env, c::xdr::ScVal> for T {
    type Error = c::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &c::Env, val: &c::xdr::ScVal) -> ::core::result::Result<Self, c::xdr::Error> {
        if let c::xdr::ScVal::Vec(::core::option::Option::Some(vec)) = val { <_ as c::TryFromVal<_, _>>::try_from_val(env, vec) } else { ::core::result::Result::Err(c::xdr::Error::Invalid) }
    }
}
impl ::core::convert::TryFrom<&T> for c::xdr::ScVec {
    type Error = c::xdr::Error;
    #[inline(always)]
    fn try_from(val: &T) -> ::core::result::Result<Self, c::xdr::Error> {
        extern crate alloc;
        use c::TryFromVal;
        ::core::result::Result::Ok(c::xdr::ScVec(::core::convert::TryInto::try_into(alloc::vec![::core::convert::TryInto::try_into(&val.0).map_err(|_| c::xdr::Error::Invalid)?,])?))
    }
}
impl ::core::convert::TryFrom<T> for c::xdr::ScVec { type Error = c::xdr::Error; #[inline(always)] fn try_from(val: T) -> ::core::result::Result<Self, c::xdr::Error> { ::core::convert::TryInto::try_into(&val) } }
impl ::core::convert::TryFrom<&T> for c::xdr::ScVal { type Error = c::xdr::Error; #[inline(always)] fn try_from(val: &T) -> ::core::result::Result<Self, c::xdr::Error> { ::core::result::Result::Ok(c::xdr::ScVal::Vec(::core::option::Option::Some(::core::convert::TryInto::try_into(val)?))) } }
impl ::core::convert::TryFrom<T> for c::xdr::ScVal { type Error = c::xdr::Error; #[inline(always)] fn try_from(val: T) -> ::core::result::Result<Self, c::xdr::Error> { ::core::convert::TryInto::try_into(&val) } }
)"));
}

// Every `&val.N` in `out` (depth first): the position's text and the spans
// of its four tokens.
struct FieldAccess {
  std::string position;
  // In source order: `&`, `val`, `.`, then the position literal.
  std::vector<toolkit::SpanId> spans;
};
// Groups are entered as they are met, since the reads sit inside parentheses within function
// bodies. The bound `k + 3 < out.size()` is tested first, so the four-token window never runs past
// the end of a stream. A bare `&val`, as the forwarding impls pass it, has no dot and literal
// after it and is not collected.
void field_accesses(const toolkit::TokenStream& out, std::vector<FieldAccess>& found) {
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k].is_group()) field_accesses(out[k].stream(), found);
    if (k + 3 < out.size() && out[k].is_punct('&') && out[k + 1].is_ident("val") &&
        out[k + 2].is_punct('.') && out[k + 3].is_literal()) {
      found.push_back({out[k + 3].text,
                       {out[k].span, out[k + 1].span, out[k + 2].span, out[k + 3].span}});
    }
  }
}

// A field read for its conversion to a host or XDR value stands whole at the
// field's type as written, position included: the compiler reports a type
// without the conversion under the whole `&val.N`.
TEST(DeriveStructTuple, FieldReadsStandAtTheFieldTypes) {
  toolkit::TypeItem it = item("pub struct T(u32, Vec<u32>);");
  // Computed with the same `located_at` call on the first token of each type that the derivation
  // uses, so equal ids mean the same place.
  const toolkit::SpanId at[] = {toolkit::located_at(it.fields.fields[0].ty.first()),
                                toolkit::located_at(it.fields.fields[1].ty.first())};
  // Two preconditions of the test: with equal spans a read placed at the wrong field would go
  // unnoticed, and with the call site as the expected span a token left at the default place would
  // pass.
  ASSERT_NE(at[0], at[1]);
  ASSERT_NE(at[0], toolkit::kCallSite);
  std::vector<FieldAccess> found;
  field_accesses(derive(it), found);
  // Counting keeps the loop from passing on an empty list, which would check no span at all.
  std::size_t reads[2] = {0, 0};
  for (const FieldAccess& a : found) {
    ASSERT_TRUE(a.position == "0" || a.position == "1") << a.position;
    // The assertion above leaves only "0" and "1", so the index stays within both arrays.
    const std::size_t i = a.position == "0" ? 0 : 1;
    ++reads[i];
    for (toolkit::SpanId s : a.spans) EXPECT_EQ(s, at[i]) << "&val." << a.position;
  }
  // To a host value and to an XDR value.
  EXPECT_EQ(reads[0], 2u);
  EXPECT_EQ(reads[1], 2u);
}

// With no fields each repeat expands to nothing, while the array lengths and the length check
// still need a literal, `0usize`. An empty tuple struct therefore accepts only an empty vector
// from XDR.
TEST(DeriveStructTuple, NoFields) {
  auto out = derive(item("pub struct E();"));
  for (const char* piece : {
           "let mut vals: [Val; 0usize] = [Val::VOID.to_val(); 0usize];",
           "::core::result::Result::Ok(Self { })",
           "let vals: [Val; 0usize] = [];",
           "if vec.len() != 0usize",
           "ScVec(::core::convert::TryInto::try_into(alloc::vec![])?)",
           "struct ArbitraryE();",
       }) {
    EXPECT_TRUE(holds(out, piece)) << piece << "\n" << toolkit::print(out);
  }
  auto entry = spec_entry(out);
  // An entry is published even when it has no fields to list.
  ASSERT_TRUE(entry);
  EXPECT_TRUE(std::get<xdr::ScSpecUdtStructV0>(entry->value).fields.empty());
}

// Fields 0 and 3 are valid and 1 and 2 are not, so two errors are expected, in that order. This
// shows that mapping goes on after the first failure and that the valid fields add no tokens of
// their own.
TEST(DeriveStructTuple, ErrorsOfAllFieldsInDeclarationOrderAndNothingElse) {
  auto it = item("pub struct T(u32, &str, Vec<u32, u32>, i64);");
  auto errors = errors_of(derive(it));
  // Fatal, because the lines below index both elements.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, "unsupported type");
  EXPECT_EQ(errors[0].start, it.fields.fields[1].ty.first());
  EXPECT_EQ(errors[1].message, "incorrect number of generic arguments, expect one for Vec<T>");
  EXPECT_EQ(errors[1].start, it.fields.fields[2].ty.first());
  // Not exported: the same checks.
  EXPECT_EQ(errors_of(derive(it, false)).size(), 2u);
}

TEST(DeriveStructTuple, NotExportedHasNoSpecStatic) {
  auto out = derive(item("pub(crate) struct T(u32);"), false);
  // Two separate checks: no byte-string literal holding an encoded entry, and no `spec_xdr`
  // function that would return one.
  EXPECT_FALSE(byte_string(out).has_value());
  EXPECT_FALSE(holds(out, "spec_xdr"));
}

}  // namespace
}  // namespace quorvan::macros
