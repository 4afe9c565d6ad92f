/*
 * Checks the code made by the Arbitrary derive functions against text written out by hand. An
 * input type is lexed and parsed by `item`, handed to the derive function that fits its shape, and
 * the result is compared with what `block` builds from one shared template through `fill`. Both
 * sides go through `compact`, so the comparison does not hang on how either text is laid out. The
 * second test also looks at the spans of single tokens, which a comparison of text cannot show.
 */
#include "macros/arbitrary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "toolkit/lexer.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

using toolkit::TokenStream;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

using toolkit::test_support::compact;

// A failed parse marks the test as failed but does not stop it: the caller goes on with an empty
// `TypeItem`.
toolkit::TypeItem item(std::string_view text) {
  auto r = toolkit::parse_type_item(tokens(text));
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? std::move(*r) : toolkit::TypeItem{};
}

// `text` with every `$name` of `vars` replaced by its value.
std::string fill(std::string text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> vars) {
  // Names are replaced one after another over the whole text, so a value put in early is searched
  // again for the names that come later. No name may begin another one: a name `v` would also
  // match the start of `$vis`. Matching is case-sensitive, which keeps `$C` apart from `$ctor`.
  for (const auto& [name, value] : vars) {
    std::string hole = "$" + std::string(name);
    for (auto at = text.find(hole); at != std::string::npos; at = text.find(hole, at)) {
      text.replace(at, hole.size(), value);
      // Steps over the value just put in, so a value that contains its own hole is not expanded
      // again and the loop ends.
      at += value.size();
    }
  }
  return text;
}

// The block around a prototype declaration and construction, for type `T`
// named `P` with visibility `vis`, under the crate path `C`.
std::string block(std::string_view C, std::string_view vis, std::string_view T, std::string_view P,
                  std::string_view decl, std::string_view ctor) {
  return fill(
      "const _: () = {"
      "  use $C::testutils::arbitrary::std;"
      "  use $C::testutils::arbitrary::arbitrary;"
      "  use $C::testutils::arbitrary::std::thread_local;"
      "  #[derive($C::testutils::arbitrary::arbitrary::Arbitrary)]"
      "  #[derive(::core::fmt::Debug, ::core::clone::Clone, ::core::cmp::Eq,"
      " ::core::cmp::PartialEq,"
      "    ::core::cmp::Ord, ::core::cmp::PartialOrd)]"
      "  $vis $decl"
      "  impl $C::testutils::arbitrary::QuorvanArbitrary for $T { type Prototype = $P; }"
      "  impl $C::TryFromVal<$C::Env, $P> for $T {"
      "    type Error = $C::ConversionError;"
      "    fn try_from_val(env: &$C::Env, v: &$P) -> std::result::Result<Self, Self::Error> {"
      "      ::core::result::Result::Ok($ctor)"
      "    }"
      "  }"
      "};",
      {{"C", C}, {"vis", vis}, {"T", T}, {"P", P}, {"decl", decl}, {"ctor", ctor}});
}

// The crate path is fixed to `quorvan_sdk`, so this serves only cases derived with that path; the
// test with `::my::sdk` spells its prototype type out.
std::string proto(std::string_view ty) {
  return "<" + std::string(ty) +
         " as quorvan_sdk::testutils::arbitrary::QuorvanArbitrary>::Prototype";
}

TEST(Arbitrary, BlocksOfEveryShape) {
  const TokenStream sdk = tokens("quorvan_sdk");
  // `decl` is the prototype's declaration without its visibility, which `block` puts in front.
  // `ctor` is the expression inside `Ok(...)`: a literal that reads the fields of `v` for a
  // struct, a `match` on `v` for an enum.
  struct Case {
    std::string input;
    std::string vis, proto_name, decl, ctor;
  };
  const Case cases[] = {
      // Named fields stay in declaration order (b before a).
      {"pub struct S { pub b: u32, a: Vec<Point> }", "pub", "ArbitraryS",
       "struct ArbitraryS { b: " + proto("u32") + ", a: " + proto("Vec<Point>") + ", }",
       "S { b: quorvan_sdk::IntoVal::into_val(&v.b, env), "
       "a: quorvan_sdk::IntoVal::into_val(&v.a, env), }"},
      {"struct Empty {}", "", "ArbitraryEmpty", "struct ArbitraryEmpty { }", "Empty { }"},
      {"pub(crate) struct T(u32, i64);", "pub(crate)", "ArbitraryT",
       "struct ArbitraryT ( " + proto("u32") + ", " + proto("i64") + ", );",
       "T ( quorvan_sdk::IntoVal::into_val(&v.0, env), "
       "quorvan_sdk::IntoVal::into_val(&v.1, env), )"},
      {"struct Unit();", "", "ArbitraryUnit", "struct ArbitraryUnit ( );", "Unit ( )"},
      {"pub enum U { A, V(u32, i64), W(Point) }", "pub", "ArbitraryU",
       "enum ArbitraryU { A, V(" + proto("u32") + ", " + proto("i64") + ",), W(" + proto("Point") +
           ",), }",
       "match v { ArbitraryU::A => U::A, "
       "ArbitraryU::V(field_0, field_1,) => U::V(quorvan_sdk::IntoVal::into_val(field_0, env), "
       "quorvan_sdk::IntoVal::into_val(field_1, env),), "
       "ArbitraryU::W(field_0,) => U::W(quorvan_sdk::IntoVal::into_val(field_0, env),), }"},
      {"enum E { A = 1, B = 7 }", "", "ArbitraryE", "enum ArbitraryE { A, B, }",
       "match v { ArbitraryE::A => E::A, ArbitraryE::B => E::B, }"},
      // A raw identifier loses its `r#` in the prototype's name only.
      {"enum r#match { r#if = 1 }", "", "Arbitrarymatch", "enum Arbitrarymatch { r#if, }",
       "match v { Arbitrarymatch::r#if => r#match::r#if, }"},
  };
  for (const Case& c : cases) {
    toolkit::TypeItem it = item(c.input);
    TokenStream out;
    // A struct whose fields are not named takes the tuple form, even `struct Unit();` with no
    // fields. For an enum the first variant decides: `A = 1` selects the integer form, a plain `A`
    // does not. `variants.empty()` is tested before `front()`, which needs an element.
    if (it.kind == toolkit::TypeItemKind::Struct) {
      out = it.fields.kind == toolkit::FieldsKind::Named
                ? derive_arbitrary_struct(sdk, it.vis, it.ident, it.fields.fields)
                : derive_arbitrary_struct_tuple(sdk, it.vis, it.ident, it.fields.fields);
    } else if (!it.variants.empty() && it.variants.front().discriminant) {
      out = derive_arbitrary_enum_int(sdk, it.vis, it.ident, it.variants);
    } else {
      out = derive_arbitrary_enum(sdk, it.vis, it.ident, it.variants);
    }
    // The type name comes from the parsed item and keeps its `r#`, while the prototype's name
    // comes from the table: `enum r#match` expects `for r#match` but `type Prototype =
    // Arbitrarymatch`.
    EXPECT_EQ(compact(out),
              compact(block("quorvan_sdk", c.vis, it.ident->text, c.proto_name, c.decl, c.ctor)))
        << c.input;
  }
}

TEST(Arbitrary, CratePathAndSpans) {
  toolkit::TypeItem it = item("pub(crate) struct S { a: u32 }");
  TokenStream crate_path = tokens("::my::sdk");
  TokenStream out = derive_arbitrary_struct(crate_path, it.vis, it.ident, it.fields.fields);
  EXPECT_EQ(compact(out),
            compact(block("::my::sdk", "pub(crate)", "S", "ArbitraryS",
                          "struct ArbitraryS { a: <u32 as ::my::sdk::testutils::arbitrary::"
                          "QuorvanArbitrary>::Prototype, }",
                          "S { a: ::my::sdk::IntoVal::into_val(&v.a, env), }")));

  // The prototype's name stands at the type name's span; the visibility, the
  // type name and field names keep their own; everything else is the call site.
  toolkit::TokenTree p = arbitrary_proto_name(it.ident);
  EXPECT_EQ(p.text, "ArbitraryS");
  EXPECT_EQ(p.span, it.ident->span);
  EXPECT_EQ(p.origin, 0u);
  EXPECT_EQ(out[0].span, toolkit::kCallSite);  // `const`
  // The block ends in `};`, so the last token is the semicolon and the one before it is the brace
  // group with the declaration and the impls.
  const TokenStream& body = out.back().is_punct(';') ? out[out.size() - 2].stream() : out;
  bool saw_vis = false, saw_proto_at_name = false, saw_field = false;
  for (const toolkit::TokenTree& t : body) {
    if (t.is_ident("pub")) saw_vis = t.span == it.vis.first() && t.span != toolkit::kCallSite;
    if (t.is_ident("ArbitraryS")) saw_proto_at_name |= t.span == it.ident->span;
    if (t.is_group(toolkit::Delimiter::Brace)) {
      // Goes down one brace level only. That reaches `a` in the body of `struct ArbitraryS`; the
      // `a` in `S { a: ... }` lies deeper, inside the body of `try_from_val`, and is not looked
      // at.
      for (const toolkit::TokenTree& u : t.stream()) {
        if (u.is_ident("a")) saw_field |= u.span != toolkit::kCallSite;
        if (u.is_ident("field_0")) ADD_FAILURE() << "no binding in a struct";
      }
    }
  }
  EXPECT_TRUE(saw_vis);
  EXPECT_TRUE(saw_proto_at_name);
  EXPECT_TRUE(saw_field);
}

}  // namespace
}  // namespace quorvan::macros
