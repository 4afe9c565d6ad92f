/*
 * Checks the generated Rust for spec types, structs, unions, enums and aliases against expected
 * source text. Each test builds spec records in memory with the small helpers at the top and
 * passes a generator call to `run`, which returns either the printed tokens or the panic message
 * behind the prefix "panic: ". Expected source is lexed and printed by the same toolkit, so both
 * sides have one form and a row can hold code or a panic. A few tests look at single tokens, for
 * what the printed text does not pin down.
 */
#include "spec_codegen/types.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::spec_codegen {
namespace {

using toolkit::TokenStream;
using xdr::ScSpecType;
using xdr::ScSpecTypeDef;

// ---------------------------------------------------------------------------
// Building spec records

template <uint32_t N>
xdr::StringM<N> str(std::string_view text) {
  // Text that does not fit in N bytes marks the test as failed but does not stop it; the empty
  // string returned then keeps the helper usable inside initializers.
  auto s = xdr::StringM<N>::try_from(text);
  EXPECT_TRUE(s.ok()) << text;
  return s.ok() ? std::move(*s) : xdr::StringM<N>{};
}

// As with `str`, a list longer than N elements fails the test and gives an empty list. Callers
// name N themselves, and it must match the bound of the record field that receives the result.
template <class T, uint32_t N>
xdr::VecM<T, N> list(std::vector<T> elements) {
  auto v = xdr::VecM<T, N>::try_from(std::move(elements));
  EXPECT_TRUE(v.ok());
  return v.ok() ? std::move(*v) : xdr::VecM<T, N>{};
}

ScSpecTypeDef of(ScSpecType kind) { return ScSpecTypeDef::of(kind); }
ScSpecTypeDef udt(std::string_view name) { return ScSpecTypeDef::make_udt(str<60>(name)); }
ScSpecTypeDef tuple(std::vector<ScSpecTypeDef> types) {
  return ScSpecTypeDef::make_tuple(list<ScSpecTypeDef, 12>(std::move(types)));
}

// Each record and field carries the text "doc", which no expected output contains, so a generator
// that started to write docs would fail these tests. An empty `lib` asks for the full item and any
// other text for an alias.
xdr::ScSpecUdtStructV0 struct_entry(
    std::string_view name, std::string_view lib,
    std::vector<std::pair<std::string_view, ScSpecTypeDef>> fields) {
  std::vector<xdr::ScSpecUdtStructFieldV0> fs;
  // `fields` is this function's own copy, so the types can be moved out of it. The values follow
  // the member order of the field record: doc, name, type.
  for (auto& [n, t] : fields) fs.push_back({str<1024>("doc"), str<30>(n), std::move(t)});
  return {str<1024>("doc"), str<80>(lib), str<60>(name),
          list<xdr::ScSpecUdtStructFieldV0, 40>(std::move(fs))};
}

xdr::ScSpecUdtUnionCaseV0 void_case(std::string_view name) {
  return {xdr::ScSpecUdtUnionCaseVoidV0{str<1024>("doc"), str<60>(name)}};
}
xdr::ScSpecUdtUnionCaseV0 tuple_case(std::string_view name, std::vector<ScSpecTypeDef> types) {
  return {xdr::ScSpecUdtUnionCaseTupleV0{str<1024>("doc"), str<60>(name),
                                         list<ScSpecTypeDef, 12>(std::move(types))}};
}
xdr::ScSpecUdtUnionV0 union_entry(std::string_view name, std::string_view lib,
                                  std::vector<xdr::ScSpecUdtUnionCaseV0> cases) {
  return {str<1024>("doc"), str<80>(lib), str<60>(name),
          list<xdr::ScSpecUdtUnionCaseV0, 50>(std::move(cases))};
}

// An integer enum or error enum entry (the same fields).
template <class Entry>
Entry enum_entry(std::string_view name, std::string_view lib,
                 std::vector<std::pair<std::string_view, uint32_t>> cases) {
  using Case = typename std::remove_cvref_t<decltype(Entry{}.cases[0])>;
  // The case record type is taken from the entry's own `cases` member, which lets one helper serve
  // both enum kinds. The name and value order matches the pairs written in the tests.
  std::vector<Case> cs;
  for (auto [n, v] : cases) cs.push_back({str<1024>("doc"), str<60>(n), v});
  return {str<1024>("doc"), str<80>(lib), str<60>(name), list<Case, 50>(std::move(cs))};
}

// ---------------------------------------------------------------------------
// Comparing output

// The canonical print of Rust source text.
std::string canonical(std::string_view rust) {
  // Lexing and printing the expected text removes differences in spacing and line breaks from the
  // comparison. Source that does not lex fails the test and gives an empty string, so a typing
  // error in an expectation shows up by itself.
  auto r = toolkit::lex(rust);
  EXPECT_TRUE(r.ok()) << rust;
  return r.ok() ? toolkit::print(*r) : std::string{};
}

// Whether every token (inside groups too) carries the call-site span.
bool all_at_call_site(const TokenStream& s) {
  // A group is checked twice, once for its own span and once for its contents, because tokens
  // nested in braces or parentheses would otherwise go unseen.
  for (const auto& t : s) {
    if (t.span != toolkit::kCallSite) return false;
    if (t.is_group() && !all_at_call_site(t.stream())) return false;
  }
  return true;
}

// The printed output of `f()`, or "panic: " and the panic's message.
template <class F>
std::string run(F&& f) {
  // The span check runs on each successful output, so every row that goes through here also tests
  // that generated code points at the call site. Only toolkit::Panic is turned into text; another
  // exception leaves the function and fails the test.
  try {
    TokenStream out = f();
    EXPECT_TRUE(all_at_call_site(out));
    return toolkit::print(out);
  } catch (const toolkit::Panic& p) {
    return "panic: " + p.message;
  }
}

// The expected output: Rust source (canonically printed), or a panic kept as is.
std::string expected(std::string_view e) {
  // The prefix is seven characters long, the space included. Panic texts must skip `canonical`,
  // since they are no Rust source and the backquotes in them need not lex.
  return e.substr(0, 7) == "panic: " ? std::string(e) : canonical(e);
}

// The strict conversion of a name that is the single byte FF: nothing before it is valid, hence
// `valid_up_to: 0`, and the byte can start no sequence, hence an error length of one.
const std::string kFfUnwrap =
    "panic: called `Result::unwrap()` on an `Err` value: Utf8Error(Utf8Error { valid_up_to: 0, "
    "error_len: Some(1) })";
// The lossy conversion of the same byte. It becomes U+FFFD, written here as its UTF-8 bytes EF BF
// BD, and fails only as an identifier.
const std::string kFffdIdent = "panic: `\"\xEF\xBF\xBD\"` is not a valid identifier";

constexpr std::string_view kTypeAttrs =
    "#[quorvan_sdk::contracttype(export = false)]"
    "#[derive(::core::fmt::Debug, ::core::clone::Clone, ::core::cmp::Eq, ::core::cmp::PartialEq,"
    " ::core::cmp::Ord, ::core::cmp::PartialOrd)]";
// Differs from the struct and union attributes by `Copy`, placed between `Debug` and `Clone`. The
// derive order matters, because outputs are compared as printed text.
constexpr std::string_view kEnumAttrs =
    "#[quorvan_sdk::contracttype(export = false)]"
    "#[derive(::core::fmt::Debug, ::core::marker::Copy, ::core::clone::Clone, ::core::cmp::Eq,"
    " ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]";
// The same derives as for integer enums; only the attribute name changes.
constexpr std::string_view kErrorAttrs =
    "#[quorvan_sdk::contracterror(export = false)]"
    "#[derive(::core::fmt::Debug, ::core::marker::Copy, ::core::clone::Clone, ::core::cmp::Eq,"
    " ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]";

std::string with(std::string_view attrs, std::string_view item) {
  return std::string(attrs) + std::string(item);
}

// ---------------------------------------------------------------------------
// Type syntax

TEST(GenerateTypeIdent, EveryKind) {
  // One row for each kind of spec type, then nested and boundary forms. BytesN is tried with 0, 32
  // and 4294967295, the largest 32-bit length. The tuple rows fix the comma after the last
  // element: `(u32,)` is a tuple in Rust, while `(u32)` would be plain `u32`.
  struct Case {
    ScSpecTypeDef type;
    std::string expected;
  };
  Case cases[] = {
      {of(ScSpecType::Val), "quorvan_sdk::Val"},
      {of(ScSpecType::Bool), "bool"},
      {of(ScSpecType::Void), "()"},
      {of(ScSpecType::Error), "quorvan_sdk::Error"},
      {of(ScSpecType::U32), "u32"},
      {of(ScSpecType::I32), "i32"},
      {of(ScSpecType::U64), "u64"},
      {of(ScSpecType::I64), "i64"},
      {of(ScSpecType::Timepoint), "quorvan_sdk::Timepoint"},
      {of(ScSpecType::Duration), "quorvan_sdk::Duration"},
      {of(ScSpecType::U128), "u128"},
      {of(ScSpecType::I128), "i128"},
      {of(ScSpecType::U256), "quorvan_sdk::U256"},
      {of(ScSpecType::I256), "quorvan_sdk::I256"},
      {of(ScSpecType::Bytes), "quorvan_sdk::Bytes"},
      {of(ScSpecType::String), "quorvan_sdk::String"},
      {of(ScSpecType::Symbol), "quorvan_sdk::Symbol"},
      {of(ScSpecType::Address), "quorvan_sdk::Address"},
      {ScSpecTypeDef::make_option(ScSpecTypeDef::make_vec(udt("Point"))),
       "::core::option::Option<quorvan_sdk::Vec<Point> >"},
      {ScSpecTypeDef::make_result(of(ScSpecType::Void), of(ScSpecType::Error)),
       "::core::result::Result<(), quorvan_sdk::Error>"},
      {ScSpecTypeDef::make_map(of(ScSpecType::Symbol), of(ScSpecType::I128)),
       "quorvan_sdk::Map<quorvan_sdk::Symbol, i128>"},
      {tuple({of(ScSpecType::U32)}), "(u32,)"},
      {tuple({of(ScSpecType::U32), of(ScSpecType::Bool)}), "(u32, bool,)"},
      {tuple({}), "()"},
      {tuple({tuple({of(ScSpecType::U32)}), ScSpecTypeDef::make_option(tuple({}))}),
       "((u32,), ::core::option::Option<()> ,)"},
      {ScSpecTypeDef::make_bytes_n(32), "quorvan_sdk::BytesN<32>"},
      {ScSpecTypeDef::make_bytes_n(0), "quorvan_sdk::BytesN<0>"},
      {ScSpecTypeDef::make_bytes_n(4294967295u), "quorvan_sdk::BytesN<4294967295>"},
      {udt("Point"), "Point"},
      {udt("r#type"), "r#type"},
      // A keyword is written as it stands; the compiler rejects it.
      {udt("type"), "type"},
  };
  // The failure message adds the expected text as written in the table, which tells the rows
  // apart.
  for (const auto& c : cases) {
    EXPECT_EQ(run([&] { return generate_type_ident(c.type); }), canonical(c.expected))
        << c.expected;
  }
}

TEST(GenerateTypeIdent, TokensOfTheParts) {
  // Integer literals carry no suffix; `::` is one joint pair.
  TokenStream out = generate_type_ident(ScSpecTypeDef::make_bytes_n(32));
  // The seven tokens are `quorvan_sdk`, `:`, `:`, `BytesN`, `<`, `32` and `>`, so the two colons
  // sit at 1 and 2 and the literal at 5. The assertion stops the test before those positions are
  // read from a shorter stream.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[1].spacing, toolkit::Spacing::Joint);
  EXPECT_EQ(out[2].spacing, toolkit::Spacing::Alone);
  EXPECT_EQ(out[5].form, toolkit::LiteralForm::Unsuffixed);
  EXPECT_EQ(out[5].text, "32");
  // Void and the empty tuple are one empty parenthesised group.
  for (const auto& t : {of(ScSpecType::Void), tuple({})}) {
    // Both types must give the same single token, since the unit type and the empty tuple are one
    // type in Rust.
    out = generate_type_ident(t);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].is_group(toolkit::Delimiter::Parenthesis));
    EXPECT_TRUE(out[0].stream().empty());
  }
}

TEST(GenerateTypeIdent, UserTypeNamesThatAreNoIdentifiersPanic) {
  struct Case {
    ScSpecTypeDef type;
    std::string expected;
  };
  // Most rows fail in the identifier check, while the names with bytes FF or C3 fail earlier, in
  // the UTF-8 conversion. In `ab\xC3` the last byte opens a two-byte sequence that the text cuts
  // off, so two bytes are valid and the error length is None. The map row has two bad names and
  // expects the key's failure, which fixes the order key before value.
  Case cases[] = {
      {udt(""), "panic: `\"\"` is not a valid identifier"},
      {udt("123abc"), "panic: `\"123abc\"` is not a valid identifier"},
      {udt("a b"), "panic: `\"a b\"` is not a valid identifier"},
      {udt("a-b"), "panic: `\"a-b\"` is not a valid identifier"},
      {udt("a::b"), "panic: `\"a::b\"` is not a valid identifier"},
      {udt("r#crate"), "panic: `crate` cannot be a raw identifier"},
      {udt("\xFF"), kFfUnwrap},
      {udt("ab\xC3"),
       "panic: called `Result::unwrap()` on an `Err` value: Utf8Error(Utf8Error { valid_up_to: 2, "
       "error_len: None })"},
      // Inside other types; the ok type fails before the error type is looked at.
      {ScSpecTypeDef::make_vec(udt("1")), "panic: `\"1\"` is not a valid identifier"},
      {ScSpecTypeDef::make_result(udt("1"), udt("\xFF")),
       "panic: `\"1\"` is not a valid identifier"},
      {ScSpecTypeDef::make_map(udt("\xFF"), udt("1")), kFfUnwrap},
      {tuple({of(ScSpecType::U32), udt("")}), "panic: `\"\"` is not a valid identifier"},
  };
  // Every row expects a panic, so the text is compared directly and not passed through
  // `canonical`.
  for (const auto& c : cases) {
    EXPECT_EQ(run([&] { return generate_type_ident(c.type); }), c.expected) << c.expected;
  }
}

TEST(GenerateTypeIdent, NestingIsBounded) {
  // Far deeper than any decoded spec can be; the walk stops with a panic
  // past the toolkit's bound instead of exhausting the stack.
  auto nested = [](int levels) {
    // Wraps `u32` in turn in a tuple and an option, starting with a tuple. Each round adds one
    // level, so the innermost type ends at depth `levels`, counted from 0 at the outermost; both
    // kinds of wrapper must pass the depth on.
    ScSpecTypeDef t = of(ScSpecType::U32);
    for (int i = 0; i < levels; ++i) {
      t = i % 2 ? ScSpecTypeDef::make_option(std::move(t)) : tuple({std::move(t)});
    }
    return t;
  };
  // Tests both sides of the limit. With kMaxNestingDepth levels the inner `u32` sits exactly at
  // the bound and is still written; one more level takes it past the bound and panics.
  ScSpecTypeDef ok = nested(toolkit::kMaxNestingDepth);
  EXPECT_NO_THROW(generate_type_ident(ok));
  ScSpecTypeDef deep = nested(toolkit::kMaxNestingDepth + 1);
  EXPECT_EQ(run([&] { return generate_type_ident(deep); }),
            std::string("panic: ") + toolkit::kNestingTooDeep);
}

// ---------------------------------------------------------------------------
// Structs

TEST(GenerateStruct, TupleOrNamedFields) {
  const ScSpecTypeDef u32 = of(ScSpecType::U32);
  const ScSpecTypeDef b = of(ScSpecType::Bool);
  struct Case {
    xdr::ScSpecUdtStructV0 entry;
    std::string expected;
  };
  // The number rows follow the choice between the two layouts. `+1`, `007` and
  // 18446744073709551615 count as numbers and give a tuple struct. 18446744073709551616 is 2^64,
  // one too large, so the struct gets named fields and the same text then fails as an identifier.
  // In the last row `a` ends the number test early, so the bad name after it is met only while the
  // named fields are built.
  Case cases[] = {
      {struct_entry("Pair", "", {{"0", u32}, {"1", b}}),
       with(kTypeAttrs, "pub struct Pair(pub u32, pub bool);")},
      // Spec order, whatever the numbers.
      {struct_entry("Pair", "", {{"1", u32}, {"0", b}}),
       with(kTypeAttrs, "pub struct Pair(pub u32, pub bool);")},
      {struct_entry("Pair", "", {}), with(kTypeAttrs, "pub struct Pair();")},
      {struct_entry("Pair", "", {{"a", u32}, {"b", of(ScSpecType::Address)}}),
       with(kTypeAttrs, "pub struct Pair { pub a: u32, pub b: quorvan_sdk::Address, }")},
      // Numbers as u64 reads them.
      {struct_entry("P", "", {{"+1", u32}, {"007", b}, {"18446744073709551615", u32}}),
       with(kTypeAttrs, "pub struct P(pub u32, pub bool, pub u32);")},
      {struct_entry("P", "", {{"18446744073709551616", u32}}),
       "panic: `\"18446744073709551616\"` is not a valid identifier"},
      {struct_entry("P", "", {{"-1", u32}}), "panic: `\"-1\"` is not a valid identifier"},
      {struct_entry("P", "", {{"1 2", u32}}), "panic: `\"1 2\"` is not a valid identifier"},
      {struct_entry("P", "", {{"+", u32}}), "panic: `\"+\"` is not a valid identifier"},
      {struct_entry("P", "", {{"++1", u32}}), "panic: `\"++1\"` is not a valid identifier"},
      {struct_entry("P", "", {{"", u32}}), "panic: `\"\"` is not a valid identifier"},
      // The number test stops at `a`: named fields, and `0` is no identifier.
      {struct_entry("P", "", {{"0", u32}, {"a", u32}}), "panic: `\"0\"` is not a valid identifier"},
      // Keywords as they stand, raw identifiers kept.
      {struct_entry("type", "", {{"fn", u32}, {"r#type", udt("r#struct")}}),
       with(kTypeAttrs, "pub struct type { pub fn: u32, pub r#type: r#struct, }")},
      // Field types through the type syntax.
      {struct_entry("P", "", {{"0", ScSpecTypeDef::make_option(udt("P"))}}),
       with(kTypeAttrs, "pub struct P(pub ::core::option::Option<P>);")},
      {struct_entry("P", "", {{"a", udt("1")}}), "panic: `\"1\"` is not a valid identifier"},
      // Names that are not UTF-8: the type's, a field's (during the number
      // test as later).
      {struct_entry("\xFF", "", {}), kFfUnwrap},
      {struct_entry("P", "", {{"\xFF", u32}}), kFfUnwrap},
      {struct_entry("P", "", {{"a", u32}, {"\xFF", u32}}), kFfUnwrap},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run([&] { return generate_struct(c.entry); }), expected(c.expected)) << c.expected;
  }
}

// ---------------------------------------------------------------------------
// Aliases of types in another crate

TEST(GenerateAlias, EveryKind) {
  struct Case {
    std::string_view name;
    std::string_view lib;
    std::string struct_expected;
    std::string other_expected;  // union, enum, error enum
  };
  const std::string no_ident = "panic: `\"a-b\"` is not a valid identifier";
  // Where several parts are bad, the row fixes which one is reported: with the name FF and the lib
  // `a-b`, the name's panic wins for every kind.
  Case cases[] = {
      {"Pair", "other", "type Pair = ::other::Pair;", "pub type Pair = ::other::Pair;"},
      {"r#type", "r#mod", "type r#type = ::r#mod::r#type;", "pub type r#type = ::r#mod::r#type;"},
      {"Pair", "a-b", no_ident, no_ident},
      {"Pair", "a::b", "panic: `\"a::b\"` is not a valid identifier",
       "panic: `\"a::b\"` is not a valid identifier"},
      // The type name is made first, so it must be valid in the alias too.
      {"", "other", "panic: `\"\"` is not a valid identifier",
       "panic: `\"\"` is not a valid identifier"},
      {"\xFF", "a-b", kFfUnwrap, kFfUnwrap},
      // A struct's lib is strict text; the others' lossy, which then fails
      // as an identifier.
      {"Pair", "\xFF", kFfUnwrap, kFffdIdent},
  };
  // The field and case records are invalid on purpose: each has the name FF, and the struct field
  // also has a type with an empty name. A generator that converted them before returning the alias
  // would panic and miss the expected text.
  for (const auto& c : cases) {
    // Fields and cases are not looked at.
    auto s = struct_entry(c.name, c.lib, {{"\xFF", udt("")}});
    EXPECT_EQ(run([&] { return generate_struct(s); }), expected(c.struct_expected)) << c.lib;
    auto u = union_entry(c.name, c.lib, {void_case("\xFF")});
    EXPECT_EQ(run([&] { return generate_union(u); }), expected(c.other_expected)) << c.lib;
    auto e = enum_entry<xdr::ScSpecUdtEnumV0>(c.name, c.lib, {{"\xFF", 1}});
    EXPECT_EQ(run([&] { return generate_enum(e); }), expected(c.other_expected)) << c.lib;
    auto ee = enum_entry<xdr::ScSpecUdtErrorEnumV0>(c.name, c.lib, {{"\xFF", 1}});
    EXPECT_EQ(run([&] { return generate_error_enum(ee); }), expected(c.other_expected)) << c.lib;
  }
}

// ---------------------------------------------------------------------------
// Unions

TEST(GenerateUnion, Cases) {
  struct Case {
    xdr::ScSpecUdtUnionV0 entry;
    std::string expected;
  };
  // `B()` and `C(())` show the difference between a tuple case without elements and one holding
  // the empty tuple. A case name and a type inside a case fail differently for the byte FF: the
  // name is read lossily and fails as an identifier, the user type's name is read strictly and
  // fails as UTF-8.
  Case cases[] = {
      {union_entry(
           "Kind", "",
           {void_case("A"), tuple_case("B", {of(ScSpecType::U32), of(ScSpecType::Symbol)})}),
       with(kTypeAttrs, "pub enum Kind { A, B(u32, quorvan_sdk::Symbol), }")},
      {union_entry("Kind", "", {tuple_case("B", {}), tuple_case("C", {tuple({})})}),
       with(kTypeAttrs, "pub enum Kind { B(), C(()), }")},
      {union_entry("Kind", "", {}), with(kTypeAttrs, "pub enum Kind {}")},
      // Spec order, duplicates kept.
      {union_entry("K", "", {void_case("B"), void_case("A"), void_case("B")}),
       with(kTypeAttrs, "pub enum K { B, A, B, }")},
      {union_entry("K", "", {void_case("type"), tuple_case("r#fn", {udt("K")})}),
       with(kTypeAttrs, "pub enum K { type, r#fn(K), }")},
      // Case names are lossy text: an invalid byte fails as an identifier.
      {union_entry("K", "", {void_case("A\xFF")}),
       "panic: `\"A\xEF\xBF\xBD\"` is not a valid identifier"},
      {union_entry("K", "", {tuple_case("\xFF", {of(ScSpecType::U32)})}), kFffdIdent},
      {union_entry("K", "", {void_case("1")}), "panic: `\"1\"` is not a valid identifier"},
      {union_entry("K", "", {tuple_case("B", {udt("\xFF")})}), kFfUnwrap},
      {union_entry("\xFF", "", {}), kFfUnwrap},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run([&] { return generate_union(c.entry); }), expected(c.expected)) << c.expected;
  }
}

// ---------------------------------------------------------------------------
// Integer and error enums

TEST(GenerateEnum, IntegerAndErrorEnums) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<std::string_view, uint32_t>> cases;
    std::string body;  // after the attributes, or a panic
  };
  // The values cover 0 and 4294967295, the largest a case can hold. The repeated `Max` shows that
  // names and values are passed on unchanged, neither sorted nor merged; judging duplicates is
  // left to the Rust compiler.
  Case cases[] = {
      {"Color", {{"Red", 1}, {"Green", 2}}, "pub enum Color { Red = 1, Green = 2, }"},
      {"Color", {}, "pub enum Color {}"},
      {"E",
       {{"Max", 4294967295u}, {"Zero", 0}, {"Max", 4294967295u}},
       "pub enum E { Max = 4294967295, Zero = 0, Max = 4294967295, }"},
      {"r#type", {{"type", 3}, {"r#fn", 4}}, "pub enum r#type { type = 3, r#fn = 4, }"},
      // Case names are strict text.
      {"E",
       {{"A\xFF", 1}},
       "panic: called `Result::unwrap()` on an `Err` value: Utf8Error(Utf8Error { valid_up_to: 1, "
       "error_len: Some(1) })"},
      {"E", {{"a b", 1}}, "panic: `\"a b\"` is not a valid identifier"},
      {"\xFF", {}, kFfUnwrap},
  };
  for (const auto& c : cases) {
    // The two enum kinds need different attributes in front of the same body, so the table holds
    // the body alone. Attributes are added only for code, as a panic text has to be compared as it
    // stands.
    bool panics = c.body.substr(0, 7) == "panic: ";
    auto e = enum_entry<xdr::ScSpecUdtEnumV0>(c.name, "", c.cases);
    EXPECT_EQ(run([&] { return generate_enum(e); }),
              panics ? c.body : canonical(with(kEnumAttrs, c.body)))
        << c.body;
    auto ee = enum_entry<xdr::ScSpecUdtErrorEnumV0>(c.name, "", c.cases);
    EXPECT_EQ(run([&] { return generate_error_enum(ee); }),
              panics ? c.body : canonical(with(kErrorAttrs, c.body)))
        << c.body;
  }
}

TEST(GenerateEnum, ValuesAreUnsuffixedLiterals) {
  auto e = enum_entry<xdr::ScSpecUdtEnumV0>("E", "", {{"A", 4294967295u}});
  TokenStream out = generate_enum(e);
  // The last token of the item is the brace group with the cases. For one case it holds `A`, `=`,
  // the literal and `,`, four tokens with the value at position 2.
  const TokenStream& body = out.back().stream();
  ASSERT_EQ(body.size(), 4u);
  // The largest 32-bit value must appear as plain digits without `u32` after them, so that the
  // literal takes whatever type the enum's discriminants have.
  EXPECT_EQ(body[2].form, toolkit::LiteralForm::Unsuffixed);
  EXPECT_EQ(body[2].text, "4294967295");
}

}  // namespace
}  // namespace quorvan::spec_codegen
