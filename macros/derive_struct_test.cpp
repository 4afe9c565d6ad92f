#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "macros/derive_type.hpp"
#include "macros/type_test_support.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::macros {
namespace {

using namespace type_test;
using xdr::ScSpecTypeDef;

// Unpacks a parsed item into the arguments of derive_type_struct, with no library name. The
// defaults stand for an exported type and the usual crate path; tests that need a smaller output
// or another path override them.
toolkit::TokenStream derive(const toolkit::TypeItem& it, bool spec = true,
                            std::string_view path = "quorvan_sdk") {
  return derive_type_struct(crate_path(path), it.vis, it.ident, it.attrs, it.fields.fields, spec,
                            std::nullopt);
}

// Builds one expected spec field. The braces fill the members by position, so docs, name and type
// must stay in this order.
xdr::ScSpecUdtStructFieldV0 field(std::string_view name, ScSpecTypeDef type,
                                  std::string_view docs = "") {
  return {doc(docs), name30(name), std::move(type)};
}

ScSpecTypeDef u32() { return ScSpecTypeDef(ScSpecTypeDef::U32{}); }

TEST(DeriveStruct, FieldsGoInTheByteOrderOfTheirNames) {
  struct Case {
    const char* fields;
    const char* keys;
    const char* inits;
  };
  const Case cases[] = {
      {"b: u32, a: u32, c: u32", "\"a\", \"b\", \"c\"",
       "a: vals[0].try_into_val(env).map_err(|_| quorvan_sdk::ConversionError)?,"
       "b: vals[1].try_into_val(env).map_err(|_| quorvan_sdk::ConversionError)?,"
       "c: vals[2].try_into_val(env).map_err(|_| quorvan_sdk::ConversionError)?,"},
      // Bytes, not letters or numbers: upper case first, "a10" before "a9".
      {"a: u32, Z: u32, a9: u32, a10: u32", "\"Z\", \"a\", \"a10\", \"a9\"", "Z: vals[0]"},
      // Unsigned bytes: the lead byte of "\u{e9}" (0xc3) sorts after 'z'.
      {"\xc3\xa9: u32, z: u32", "\"z\", \"\xc3\xa9\"", "z: vals[0]"},
      // The raw prefix is part of the name ('r' sorts after 'q').
      {"r#type: u32, q: u32, s: u32", "\"q\", \"r#type\", \"s\"",
       "q: vals[0].try_into_val(env).map_err(|_| quorvan_sdk::ConversionError)?,"
       "r#type: vals[1]"},
  };
  for (const auto& c : cases) {
    auto out = derive(item(std::string("pub struct S {") + c.fields + "}"));
    std::string keys = std::string("const KEYS: [&'static str; ") +
                       std::to_string(std::count(c.keys, c.keys + strlen(c.keys), ',') + 1) +
                       "usize] = [" + c.keys + "];";
    EXPECT_TRUE(holds(out, keys)) << c.fields << "\n" << toolkit::print(out);
    EXPECT_TRUE(holds(out, std::string("::core::result::Result::Ok(Self {") + c.inits)) << c.fields;
  }
}

TEST(DeriveStruct, SpecFieldsSortedPrototypeInDeclarationOrder) {
  auto it =
      item("/// S.\npub struct S {\n/// Bee.\n b: Vec<u32>, a: Option<S>, #[doc = \"C\"] c: u32 }");
  auto out = derive(it);
  auto entry = spec_entry(out);
  ASSERT_TRUE(entry);
  xdr::ScSpecUdtStructV0 expected;
  expected.doc = doc("S.");
  expected.name = name60("S");
  expected.fields = *decltype(expected.fields)::try_from({
      field("a", ScSpecTypeDef::make_option(ScSpecTypeDef::make_udt(name60("S")))),
      field("b", ScSpecTypeDef::make_vec(u32()), "Bee."),
      field("c", u32(), "C"),
  });
  EXPECT_EQ(*entry, xdr::ScSpecEntry{expected});
  EXPECT_TRUE(holds(out, "pub struct ArbitraryS { b:")) << toolkit::print(out);
  EXPECT_TRUE(holds(out, "::core::result::Result::Ok(S { b: quorvan_sdk::IntoVal::into_val(&v.b,"
                         " env), a:"));
}

TEST(DeriveStruct, OutputOrderSpecConversionsPrototype) {
  const std::string text = squeeze(derive(item("pub struct S { a: u32 }")));
  const char* in_order[] = {
      "pub static __SPEC_XDR_TYPE_S",
      "impl S { #[allow(missing_docs)] pub const fn spec_xdr",
      "for S { type Error = quorvan_sdk::ConversionError; fn try_from_val",
      "for quorvan_sdk::Val { type Error = quorvan_sdk::ConversionError; fn",
      "TryFromVal<quorvan_sdk::Env, quorvan_sdk::xdr::ScMap> for S",
      "TryFromVal<quorvan_sdk::Env, quorvan_sdk::xdr::ScVal> for S",
      "impl ::core::convert::TryFrom<&S> for quorvan_sdk::xdr::ScMap",
      "impl ::core::convert::TryFrom<S> for quorvan_sdk::xdr::ScMap",
      "impl ::core::convert::TryFrom<&S> for quorvan_sdk::xdr::ScVal",
      "impl ::core::convert::TryFrom<S> for quorvan_sdk::xdr::ScVal",
      "const _: () = {",
  };
  std::size_t at = 0;
  for (const char* piece : in_order) {
    std::size_t found = text.find(squeeze(piece), at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found;
  }
}

TEST(DeriveStruct, OneFieldExpandsToTheseConversions) {
  auto out = derive(item("struct S { a: u32 }"), false, "::c");
  EXPECT_EQ(squeeze(out).substr(0, squeeze(out).find("const_")), squeeze(R"(
impl ::c::TryFromVal<::c::Env, ::c::Val> for S {
    type Error = ::c::ConversionError;
    fn try_from_val(env: &::c::Env, val: &::c::Val) -> ::core::result::Result<Self, ::c::ConversionError> {
        use ::c::{TryIntoVal, EnvBase, ConversionError, Val, MapObject};
        const KEYS: [&'static str; 1usize] = ["a"];
        let mut vals: [Val; 1usize] = [Val::VOID.to_val(); 1usize];
        let map: MapObject = ::core::convert::TryInto::try_into(val).map_err(|_| ConversionError)?;
        env.map_unpack_to_slice(map, &KEYS, &mut vals).map_err(|_| ConversionError)?;
        ::core::result::Result::Ok(Self { a: vals[0].try_into_val(env).map_err(|_| ::c::ConversionError)?, })
    }
}
impl ::c::TryFromVal<::c::Env, S> for ::c::Val {
    type Error = ::c::ConversionError;
    fn try_from_val(env: &::c::Env, val: &S) -> ::core::result::Result<Self, ::c::ConversionError> {
        use ::c::{TryIntoVal, EnvBase, ConversionError, Val};
        const KEYS: [&'static str; 1usize] = ["a"];
        let vals: [Val; 1usize] = [(&val.a).try_into_val(env).map_err(|_| ConversionError)?];
        ::core::result::Result::Ok(env.map_new_from_slices(&KEYS, &vals).map_err(|_| ConversionError)?.into())
    }
}
impl ::c::TryFromVal<::c::Env, ::c::xdr::ScMap> for S {
    type Error = ::c::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &::c::Env, val: &::c::xdr::ScMap) -> ::core::result::Result<Self, ::c::xdr::Error> {
        use ::c::xdr::Validate;
        use ::c::TryIntoVal;
        let map = val;
        if map.len() != 1usize { return ::core::result::Result::Err(::c::xdr::Error::Invalid); }
        map.validate()?;
        ::core::result::Result::Ok(Self {
            a: {
                let key: ::c::xdr::ScVal = ::c::xdr::ScSymbol(::core::convert::TryInto::try_into("a").map_err(|_| ::c::xdr::Error::Invalid)?).into();
                let idx = map.binary_search_by_key(&key, |entry| entry.key.clone()).map_err(|_| ::c::xdr::Error::Invalid)?;
                let rv: ::c::Val = (&map[idx].val.clone()).try_into_val(env).map_err(|_| ::c::xdr::Error::Invalid)?;
                rv.try_into_val(env).map_err(|_| ::c::xdr::Error::Invalid)?
            },
        })
    }
}
impl ::c::TryFromVal<::c::Env, ::c::xdr::ScVal> for S {
    type Error = ::c::xdr::Error;
    #[inline(always)]
    fn try_from_val(env: &::c::Env, val: &::c::xdr::ScVal) -> ::core::result::Result<Self, ::c::xdr::Error> {
        if let ::c::xdr::ScVal::Map(::core::option::Option::Some(map)) = val { <_ as ::c::TryFromVal<_, _>>::try_from_val(env, map) } else { ::core::result::Result::Err(::c::xdr::Error::Invalid) }
    }
}
impl ::core::convert::TryFrom<&S> for ::c::xdr::ScMap {
    type Error = ::c::xdr::Error;
    #[inline(always)]
    fn try_from(val: &S) -> ::core::result::Result<Self, ::c::xdr::Error> {
        extern crate alloc;
        use ::c::TryFromVal;
        ::c::xdr::ScMap::sorted_from(alloc::vec![
            ::c::xdr::ScMapEntry {
                key: ::c::xdr::ScSymbol(::core::convert::TryInto::try_into("a").map_err(|_| ::c::xdr::Error::Invalid)?).into(),
                val: ::core::convert::TryInto::try_into(&val.a).map_err(|_| ::c::xdr::Error::Invalid)?,
            },
        ])
    }
}
impl ::core::convert::TryFrom<S> for ::c::xdr::ScMap { type Error = ::c::xdr::Error; #[inline(always)] fn try_from(val: S) -> ::core::result::Result<Self, ::c::xdr::Error> { ::core::convert::TryInto::try_into(&val) } }
impl ::core::convert::TryFrom<&S> for ::c::xdr::ScVal { type Error = ::c::xdr::Error; #[inline(always)] fn try_from(val: &S) -> ::core::result::Result<Self, ::c::xdr::Error> { ::core::result::Result::Ok(::c::xdr::ScVal::Map(::core::option::Option::Some(::core::convert::TryInto::try_into(val)?))) } }
impl ::core::convert::TryFrom<S> for ::c::xdr::ScVal { type Error = ::c::xdr::Error; #[inline(always)] fn try_from(val: S) -> ::core::result::Result<Self, ::c::xdr::Error> { ::core::convert::TryInto::try_into(&val) } }
)"));
}

// Spans of the identifiers `names` in `out`, depth first.
void spans_of(const toolkit::TokenStream& out, std::initializer_list<std::string_view> names,
              std::vector<toolkit::SpanId>& spans) {
  for (const toolkit::TokenTree& t : out) {
    if (t.is_group()) {
      spans_of(t.stream(), names, spans);
    } else if (t.kind == toolkit::TokenKind::Ident) {
      for (std::string_view n : names) {
        if (t.text == n) spans.push_back(t.span);
      }
    }
  }
}

// A field's four conversions (host and XDR, both ways) stand at its type as
// written, with the call site's resolution: the compiler reports a type
// without them there. Nothing else does.
TEST(DeriveStruct, FieldConversionsStandAtTheFieldTypes) {
  toolkit::TypeItem it = item("pub struct S { b: Vec<u32>, a: u32 }");
  const toolkit::SpanId at_b = toolkit::located_at(it.fields.fields[0].ty.first());
  const toolkit::SpanId at_a = toolkit::located_at(it.fields.fields[1].ty.first());
  ASSERT_NE(at_a, at_b);
  ASSERT_NE(at_a, toolkit::kCallSite);
  std::vector<toolkit::SpanId> spans;
  spans_of(derive(it), {"try_into_val", "try_into", "map_err"}, spans);
  std::size_t on_a = 0, on_b = 0, located_elsewhere = 0;
  for (toolkit::SpanId s : spans) {
    if (s == at_a) ++on_a;
    else if (s == at_b) ++on_b;
    else if (s & toolkit::kLocatedAt) ++located_elsewhere;
  }
  // Each field: `try_into_val` three times, `try_into` once, each with its `map_err`.
  EXPECT_EQ(on_a, 8u);
  EXPECT_EQ(on_b, 8u);
  EXPECT_EQ(located_elsewhere, 0u);
}

TEST(DeriveStruct, NoFields) {
  auto out = derive(item("pub struct E {}"));
  for (const char* piece : {
           "const KEYS: [&'static str; 0usize] = [];",
           "let mut vals: [Val; 0usize] = [Val::VOID.to_val(); 0usize];",
           "::core::result::Result::Ok(Self { })",
           "let vals: [Val; 0usize] = [];",
           "if map.len() != 0usize",
           "sorted_from(alloc::vec![])",
       }) {
    EXPECT_TRUE(holds(out, piece)) << piece << "\n" << toolkit::print(out);
  }
  auto entry = spec_entry(out);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(std::get<xdr::ScSpecUdtStructV0>(entry->value).fields.empty());
}

// Turning the spec off must remove both the static bytes and the `spec_xdr` function, yet leave
// the conversions in place.
TEST(DeriveStruct, NotExportedHasNoSpecStatic) {
  auto out = derive(item("struct S { a: u32 }"), false);
  EXPECT_FALSE(byte_string(out).has_value());
  EXPECT_FALSE(holds(out, "spec_xdr"));
  EXPECT_TRUE(holds(out, "impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::Val> for S"));
}

TEST(DeriveStruct, GenericTypesAreNamedBare) {
  auto out = derive(item("pub struct G<T: Copy> where T: Clone { a: u32 }"));
  EXPECT_TRUE(errors_of(out).empty());
  EXPECT_TRUE(holds(out, "= G::spec_xdr();"));
  EXPECT_TRUE(
      holds(out, "impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::Val> for G {"));
  EXPECT_TRUE(holds(out, "impl ::core::convert::TryFrom<&G> for quorvan_sdk::xdr::ScMap {"));
}

// Tests both sides of the bound: 30 bytes pass and 31 fail. The error must start and end on the
// field's ident, so that the compiler marks the name and not the whole struct.
TEST(DeriveStruct, FieldNamesOfAtMostThirtyBytes) {
  const std::string ok30(30, 'a'), long31 = std::string(31, 'b');
  EXPECT_TRUE(errors_of(derive(item("pub struct S { " + ok30 + ": u32 }"))).empty());
  auto it = item("pub struct S { " + long31 + ": u32 }");
  EXPECT_EQ(errors_of(derive(it)),
            (std::vector<EmittedError>{{"struct field name is too long: 31, max is 30",
                                        it.fields.fields[0].ident->span,
                                        it.fields.fields[0].ident->span}}));
  // The raw prefix counts; the check runs for unexported types too.
  const std::string raw = "r#" + std::string(29, 'c');
  it = item("struct S { " + raw + ": u32 }");
  // `at` throws when no error was emitted, which fails the test cleanly instead of reading past
  // the end.
  EXPECT_EQ(errors_of(derive(it, false)).at(0).message,
            "struct field name is too long: 31, max is 30");
}

// Both long names have 2 + 29 = 31 bytes. Sorted, the fields run aa, m, ok, zz, and the valid one
// adds no error, which leaves four. The tuple type in aa counts as one error although it holds a
// reference inside.
TEST(DeriveStruct, ErrorsOfAllFieldsInSortedOrderAndNothingElse) {
  const std::string zz = "zz" + std::string(29, 'z'), aa = "aa" + std::string(29, 'a');
  auto it = item("pub struct S { " + zz + ": u32, m: &str, " + aa + ": (u32, &[u8]), ok: u32 }");
  const auto& f = it.fields.fields;
  auto out = derive(it);
  auto errors = errors_of(out);
  // Has to be an ASSERT, because the lines below index up to errors[3].
  ASSERT_EQ(errors.size(), 4u) << toolkit::print(out);
  // aa: its name, then its type; m: its type; zz: its name.
  EXPECT_EQ(errors[0], (EmittedError{"struct field name is too long: 31, max is 30",
                                     f[2].ident->span, f[2].ident->span}));
  EXPECT_EQ(errors[1].message, "unsupported type");
  EXPECT_EQ(errors[2].message, "unsupported type");
  EXPECT_EQ(errors[2].start, f[1].ty.first());
  EXPECT_EQ(errors[3].start, f[0].ident->span);
}

// Runs f0 to f40 through the derive with the spec off and expects an ordinary expansion. The array
// length shows that none of the 41 fields was dropped.
TEST(DeriveStruct, FortyOneFieldsWithoutSpec) {
  std::string fields;
  for (int i = 0; i < 41; ++i) fields += "f" + std::to_string(i) + ": u32,";
  auto out = derive(item("struct S {" + fields + "}"), false);
  EXPECT_TRUE(holds(out, "const KEYS: [&'static str; 41usize]"));
}

}  // namespace
}  // namespace quorvan::macros
