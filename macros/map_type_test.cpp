/*
 * Checks the type mapper against two tables, one of types and the spec types they must give, the
 * other of types and the one error they must raise. A row's text is lexed with span ids, parsed
 * and mapped by `map_text`. For errors, `span_range` finds the ids of the first and last tree
 * named in the row in the same stream, so a row can say where an error points without writing ids
 * down. The last tests build tokens or types by hand, for invisible groups and for nesting that
 * source text is not used for.
 */
#include "macros/map_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/lexer.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

using toolkit::SpanId;
using toolkit::TokenStream;
using toolkit::TokenTree;
using xdr::ScSpecType;
using xdr::ScSpecTypeDef;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

// The trees of `ts` in preorder.
void preorder(const TokenStream& ts, std::vector<const TokenTree*>& out) {
  // A group comes before its content, which is the order in which the trees appear in the text.
  // The pointers refer into `ts`, so it must outlive `out`.
  for (const TokenTree& t : ts) {
    out.push_back(&t);
    if (t.is_group()) preorder(t.stream(), out);
  }
}

// A tree's text for lookups: groups by their opening delimiter.
std::string key(const TokenTree& t) {
  if (!t.is_group()) return t.text;
  switch (t.delimiter) {
    case toolkit::Delimiter::Parenthesis: return "(";
    case toolkit::Delimiter::Bracket: return "[";
    case toolkit::Delimiter::Brace: return "{";
    // Invisible groups have no delimiter to show; this letter occurs in none of the texts looked
    // up here, so they are not matched by accident.
    case toolkit::Delimiter::None: return "\u00f8";
  }
  return "";
}

// Splits "text@n" into the text and n (0 when no `@n` is given).
std::pair<std::string, int> occurrence(const std::string& spec) {
  // `u32@1` gives `u32` and 1, the second such tree. An `@` at the very start is taken as the text
  // itself, and what follows a later `@` must be a number.
  auto at = spec.rfind('@');
  if (at == std::string::npos || at == 0) return {spec, 0};
  return {spec.substr(0, at), std::stoi(spec.substr(at + 1))};
}

// The spans of the trees named by `first` and `last`, each written "text" or
// "text@n" (the n-th such tree, from 0): `first` counts from the start,
// `last` from `first` on (preorder).
std::pair<SpanId, SpanId> span_range(const TokenStream& ts, const std::string& first,
                                     const std::string& last) {
  std::vector<const TokenTree*> all;
  preorder(ts, all);
  auto find = [&](const std::string& spec, std::size_t from) -> std::size_t {
    auto [text, n] = occurrence(spec);
    for (std::size_t i = from; i < all.size(); ++i) {
      // `n` goes down only when the text matches, because `&&` skips the decrement otherwise; it
      // therefore counts matches and not trees.
      if (key(*all[i]) == text && n-- == 0) return i;
    }
    ADD_FAILURE() << "no tree " << spec;
    return 0;
  };
  std::size_t i = find(first, 0);
  // The search starts at the first tree itself, so a range of one tree can name it twice. For
  // `fn(u32) -> u32` the last tree is `u32@1`, as the parameter inside the parentheses is met
  // first. For `Map<Symbol, Vec<Foo<u8>>>`, `<@2` picks the innermost list and a plain `>` then
  // finds its own end.
  std::size_t j = find(last, i);
  return {all[i]->span, all[j]->span};
}

toolkit::Result<ScSpecTypeDef> map_text(const TokenStream& ts, bool allow_hash) {
  auto ty = toolkit::parse_type(ts);
  if (!ty) {
    // A text that does not parse is a mistake in the table, not a result of the mapper. The
    // failure is recorded here so that a row expecting an error cannot pass because of it.
    ADD_FAILURE() << "type does not parse: " << ty.errors().front().message;
    return ty.errors();
  }
  return map_type(*ty, allow_hash);
}

// The encoding in hexadecimal, to show a type in a failure.
std::string hex(const ScSpecTypeDef& t) {
  auto bytes = xdr::to_xdr(t, xdr::Limits{500, 16777216});
  // A type that cannot be encoded shows its error in angle brackets, so the helper has a text to
  // give in either case.
  if (!bytes.ok()) return "<" + xdr::debug_string(bytes.error()) + ">";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    // A space goes before every fourth byte except at the start, since XDR is laid out in units of
    // four bytes.
    if (i && i % 4 == 0) out += ' ';
    out += kHex[(*bytes)[i] >> 4];
    out += kHex[(*bytes)[i] & 15];
  }
  return out;
}

ScSpecTypeDef of(ScSpecType k) { return ScSpecTypeDef::of(k); }
ScSpecTypeDef udt(std::string_view name) {
  // The result is used without a check, so the name must fit in 60 bytes.
  return ScSpecTypeDef::make_udt(*xdr::StringM<60>::try_from(name));
}
ScSpecTypeDef tuple(std::vector<ScSpecTypeDef> elems) {
  // Likewise for at most 12 elements; the tuple of 13 in the error table is given as text only.
  return ScSpecTypeDef::make_tuple(*xdr::VecM<ScSpecTypeDef, 12>::try_from(std::move(elems)));
}
const ScSpecTypeDef kU32 = of(ScSpecType::U32);

std::string repeat(std::string_view s, int n, std::string_view sep = "") {
  std::string out;
  for (int i = 0; i < n; ++i) {
    // The separator goes between copies and not after the last: three times `u32` with `, ` gives
    // `u32, u32, u32`. This matters for tuples of one element, where a trailing comma changes the
    // meaning.
    if (i) out += sep;
    out += s;
  }
  return out;
}

TEST(MapType, MapsEveryFormToItsSpecType) {
  struct Case {
    std::string text;
    // Set only for the two `Hash` rows, so the other rows also show that their types do not depend
    // on it.
    bool allow_hash;
    ScSpecTypeDef want;
  };
  // Expected values are built with the factories of the spec type and not by mapping a second
  // text, so a wrong mapping cannot hide on both sides. The rows with 60 letters and with 12
  // elements sit exactly on the limits; the error table has their neighbours, 61 and 13.
  const std::vector<Case> cases = {
      {"Val", false, of(ScSpecType::Val)},
      {"u64", false, of(ScSpecType::U64)},
      {"i64", false, of(ScSpecType::I64)},
      {"u32", false, kU32},
      {"i32", false, of(ScSpecType::I32)},
      {"u128", false, of(ScSpecType::U128)},
      {"i128", false, of(ScSpecType::I128)},
      {"U256", false, of(ScSpecType::U256)},
      {"I256", false, of(ScSpecType::I256)},
      {"bool", false, of(ScSpecType::Bool)},
      {"Symbol", false, of(ScSpecType::Symbol)},
      {"String", false, of(ScSpecType::String)},
      {"Error", false, of(ScSpecType::Error)},
      {"Bytes", false, of(ScSpecType::Bytes)},
      {"Address", false, of(ScSpecType::Address)},
      {"Timepoint", false, of(ScSpecType::Timepoint)},
      {"Duration", false, of(ScSpecType::Duration)},
      // Only the last segment counts.
      {"quorvan_sdk::Address", false, of(ScSpecType::Address)},
      {"::quorvan_sdk::Address", false, of(ScSpecType::Address)},
      {"my::own::Address", false, of(ScSpecType::Address)},
      {"crate::types::Config", false, udt("Config")},
      // Names outside the table, and the generic names written bare.
      {"u8", false, udt("u8")},
      {"u16", false, udt("u16")},
      {"usize", false, udt("usize")},
      {"i8", false, udt("i8")},
      {"char", false, udt("char")},
      {"f64", false, udt("f64")},
      {"Option", false, udt("Option")},
      {"Vec", false, udt("Vec")},
      {"Hash", false, udt("Hash")},
      {"BytesN", false, udt("BytesN")},
      {"Self", false, udt("Self")},
      {"r#Type", false, udt("r#Type")},
      {repeat("A", 60), false, udt(repeat("A", 60))},
      // Generic forms.
      {"Option<u32>", false, ScSpecTypeDef::make_option(kU32)},
      {"Vec<Address>", false, ScSpecTypeDef::make_vec(of(ScSpecType::Address))},
      {"Map<Symbol, i128>", false,
       ScSpecTypeDef::make_map(of(ScSpecType::Symbol), of(ScSpecType::I128))},
      {"Result<Vec<u32>, MyError>", false,
       ScSpecTypeDef::make_result(ScSpecTypeDef::make_vec(kU32), udt("MyError"))},
      {"core::result::Result<(), Error>", false,
       ScSpecTypeDef::make_result(tuple({}), of(ScSpecType::Error))},
      {"Option<Option<Vec<Map<u32, bool>>>>", false,
       ScSpecTypeDef::make_option(ScSpecTypeDef::make_option(ScSpecTypeDef::make_vec(
           ScSpecTypeDef::make_map(kU32, of(ScSpecType::Bool)))))},
      // Fixed-length bytes: any integer literal form, the suffix ignored.
      {"BytesN<32>", false, ScSpecTypeDef::make_bytes_n(32)},
      {"BytesN<0>", false, ScSpecTypeDef::make_bytes_n(0)},
      {"BytesN<32u32>", false, ScSpecTypeDef::make_bytes_n(32)},
      {"BytesN<64u8>", false, ScSpecTypeDef::make_bytes_n(64)},
      {"BytesN<0x20>", false, ScSpecTypeDef::make_bytes_n(32)},
      {"BytesN<0b1_0000>", false, ScSpecTypeDef::make_bytes_n(16)},
      {"BytesN<0o17>", false, ScSpecTypeDef::make_bytes_n(15)},
      {"BytesN<4_294_967_295>", false, ScSpecTypeDef::make_bytes_n(4294967295u)},
      {"Hash<32>", true, ScSpecTypeDef::make_bytes_n(32)},
      {"crypto::Hash<64>", true, ScSpecTypeDef::make_bytes_n(64)},
      // Tuples.
      {"(u32, i64)", false, tuple({kU32, of(ScSpecType::I64)})},
      {"(u32,)", false, tuple({kU32})},
      {"()", false, tuple({})},
      {"(" + repeat("u32", 12, ", ") + ")", false,
       tuple(std::vector<ScSpecTypeDef>(12, kU32))},
      {"(Vec<(u32, bool)>, Option<()>)", false,
       tuple({ScSpecTypeDef::make_vec(tuple({kU32, of(ScSpecType::Bool)})),
              ScSpecTypeDef::make_option(tuple({}))})},
  };
  for (const Case& c : cases) {
    auto r = map_text(tokens(c.text), c.allow_hash);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.errors().front().message;
    // The encodings are compared first because they are readable in a failure. The comparison of
    // the values follows, as two types that both fail to encode could show the same text.
    EXPECT_EQ(hex(*r), hex(c.want)) << c.text;
    EXPECT_TRUE(*r == c.want) << c.text;
  }
}

TEST(MapType, ReportsTheFirstErrorAtTheTokensAtFault) {
  const std::string kHashMessage =
      "Hash<N> can only be used in contexts where there is a guarantee that the hash has been "
      "sourced from a secure cryptographic hash function";
  // One text serves both limits, that of a name's length and that of a tuple's element count; the
  // words before it tell them apart.
  const std::string kTooLong = "xdr value max length exceeded";
  struct Case {
    std::string text;
    bool allow_hash;
    std::string message;
    std::string first;  // the error's first tree (see span_range; groups as "(" "[" "{")
    std::string last;   // its last tree
  };
  const std::string u61 = repeat("B", 61);
  // `r#` and 59 letters make 61 bytes, one too many, although the name without its prefix would
  // fit.
  const std::string raw61 = "r#" + repeat("C", 59);
  // An array, a slice or a parenthesised type is a single group tree, so its row names the same
  // tree as first and last. `(u32)` is no tuple, as it has no comma. Where an argument is at fault
  // the range covers that argument alone, while a wrong count covers the whole type from its name
  // to `>`. The two rows that nest `Hash<32>` allow it and still fail, which shows that the
  // permission stops at the top level.
  const std::vector<Case> cases = {
      // Forms without a mapping.
      {"&u32", false, "unsupported type", "&", "u32"},
      {"&'a mut u32", false, "unsupported type", "&", "u32"},
      {"[u8; 32]", false, "unsupported type", "[", "["},
      {"[u8]", false, "unsupported type", "[", "["},
      {"(u32)", false, "unsupported type", "(", "("},
      {"*const u8", false, "unsupported type", "*", "u8"},
      {"fn(u32) -> u32", false, "unsupported type", "fn", "u32@1"},
      {"dyn Trait", false, "unsupported type", "dyn", "Trait"},
      {"impl Trait", false, "unsupported type", "impl", "Trait"},
      {"_", false, "unsupported type", "_", "_"},
      {"!", false, "unsupported type", "!", "!"},
      {"ty_macro!(u32)", false, "unsupported type", "ty_macro", "("},
      {"<T as Trait>::Assoc", false, "unsupported type", "<", "Assoc"},
      {"<Vec<u32>>::u32", false, "unsupported type", "<", "u32@1"},
      {"FnOnce(u32) -> u32", false, "unsupported type", "FnOnce", "u32@1"},
      // Udt names longer than 60 bytes, shown in debug form.
      {u61, false, "Udt name \"" + u61 + "\" cannot be used in XDR spec: " + kTooLong, u61, u61},
      {"a::" + raw61, false, "Udt name \"" + raw61 + "\" cannot be used in XDR spec: " + kTooLong,
       "a", raw61},
      // Argument counts and kinds.
      {"Result<u32>", false, "incorrect number of generic arguments, expect two for Result<T, E>",
       "Result", ">"},
      {"Result<u32, 'a>", false,
       "incorrect number of generic arguments, expect two for Result<T, E>", "Result", ">"},
      {"Option<u32, u32>", false, "incorrect number of generic arguments, expect one for Option<T>",
       "Option", ">"},
      {"Option<>", false, "incorrect number of generic arguments, expect one for Option<T>",
       "Option", ">"},
      {"Vec<'a, u32>", false, "incorrect number of generic arguments, expect one for Vec<T>",
       "Vec", ">"},
      {"Vec<Item = u32>", false, "incorrect number of generic arguments, expect one for Vec<T>",
       "Vec", ">"},
      {"Vec<3>", false, "incorrect number of generic arguments, expect one for Vec<T>", "Vec", ">"},
      {"Map<u32>", false, "incorrect number of generic arguments, expect two for Map<K, V>", "Map",
       ">"},
      {"BytesN<{ 32 }>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      {"BytesN<-1>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      {"BytesN<N>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      {"BytesN<32, 1>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      {"BytesN<1.5>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      {"BytesN<'x'>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      {"BytesN<true>", false, "incorrect number of generic arguments, expect one for BytesN<N>",
       "BytesN", ">"},
      // Integer errors at the literal.
      {"BytesN<4294967296>", false, "number too large to fit in target type", "4294967296",
       "4294967296"},
      {"BytesN<0x1_0000_0000u64>", false, "number too large to fit in target type",
       "0x1_0000_0000u64", "0x1_0000_0000u64"},
      {"Hash<99999999999999999999999999>", true, "number too large to fit in target type",
       "99999999999999999999999999", "99999999999999999999999999"},
      // Hash: refused before its arguments are looked at; only at the top level.
      {"Hash<32>", false, kHashMessage, "Hash", ">"},
      {"Hash<{ 32 }, u8>", false, kHashMessage, "Hash", ">"},
      {"Hash<{ 32 }>", true, "incorrect number of generic arguments, expect one for Hash<N>",
       "Hash", ">"},
      {"Vec<Hash<32>>", true, kHashMessage, "Hash", ">"},
      {"(Hash<32>,)", true, kHashMessage, "Hash", ">"},
      // Generics on user types: at the argument list.
      {"MyType<u32>", false, "generics unsupported on user-defined types in contract functions",
       "<", ">"},
      {"a::MyType<u32, Vec<u8>>", false,
       "generics unsupported on user-defined types in contract functions", "<", ">@1"},
      // Written with `::`, the list still runs from `<` to `>`.
      {"MyType::<u32>", false, "generics unsupported on user-defined types in contract functions",
       "<", ">"},
      // Errors inside arguments point at the argument; the first one wins.
      {"Option<&u32>", false, "unsupported type", "&", "u32"},
      {"Result<&u8, [u8; 2]>", false, "unsupported type", "&", "u8"},
      {"Result<u32, [u8; 2]>", false, "unsupported type", "[", "["},
      {"Map<Symbol, Vec<Foo<u8>>>", false,
       "generics unsupported on user-defined types in contract functions", "<@2", ">"},
      // Tuples: elements first, then the count.
      {"(" + repeat("u32", 13, ", ") + ")", false,
       "tuple values cannot be used in XDR spec: " + kTooLong, "(", "("},
      {"(u32, u32, u32, u32, &u32, " + repeat("u32", 8, ", ") + ")", false, "unsupported type",
       "&", "u32"},
  };
  for (const Case& c : cases) {
    // The stream is kept, since the expected ids are looked up in the very tokens that were
    // mapped.
    TokenStream ts = tokens(c.text);
    auto r = map_text(ts, c.allow_hash);
    ASSERT_FALSE(r.ok()) << c.text;
    // The mapper stops at its first error, so `Result<&u8, [u8; 2]>` must not report its second
    // argument as well.
    ASSERT_EQ(r.errors().size(), 1u) << c.text;
    const toolkit::CompileError& e = r.errors().front();
    EXPECT_EQ(e.message, c.message) << c.text;
    auto [first, last] = span_range(ts, c.first, c.last);
    EXPECT_EQ(e.start, first) << c.text;
    EXPECT_EQ(e.end, last) << c.text;
  }
}

TEST(MapType, InvisibleGroupIsUnsupported) {
  // What a declarative macro's `$t:ty` fragment arrives as.
  TokenStream ts = {toolkit::make_group(toolkit::Delimiter::None, {toolkit::make_ident("u32", 7)}, 5)};
  auto ty = toolkit::parse_type(ts);
  // The parser accepts the group as a type; it is the mapper that refuses it, although there is a
  // plain `u32` inside.
  ASSERT_TRUE(ty.ok());
  auto r = map_type(*ty, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors().front().message, "unsupported type");
  // The error points at the group, which has id 5, and not at the identifier inside, which has 7.
  EXPECT_EQ(r.errors().front().start, 5u);
}

TEST(MapType, LengthFromAMacroFragmentIsItsLiteral) {
  // `BytesN<$n>` with `$n:literal` bound to 32: the literal arrives in an
  // invisible group.
  using toolkit::Delimiter;
  // The tokens are put together by hand, as an invisible group has no spelling in source text. The
  // ids run in the order of the tokens: 3 is the group, its content starts at 4, and 9 leaves room
  // for it before the closing `>`.
  auto angle = [](const char* head, TokenStream inside) {
    return TokenStream{toolkit::make_ident(head, 1), toolkit::make_punct('<', {}, 2),
                       toolkit::make_group(Delimiter::None, std::move(inside), 3),
                       toolkit::make_punct('>', {}, 9)};
  };
  for (const char* head : {"BytesN", "Hash"}) {
    auto ty = toolkit::parse_type(angle(head, {toolkit::make_unsuffixed_int(32, 4)}));
    ASSERT_TRUE(ty.ok()) << head;
    // `Hash` needs the permission to be mapped at all; for `BytesN` the flag makes no difference,
    // so both can share the loop.
    auto r = map_type(*ty, true);
    ASSERT_TRUE(r.ok()) << head;
    EXPECT_EQ(*r, ScSpecTypeDef::make_bytes_n(32)) << head;
  }
  // Anything but a lone literal inside stays the count error.
  auto sum = angle("BytesN", {toolkit::make_unsuffixed_int(1, 4), toolkit::make_punct('+', {}, 5),
                              toolkit::make_unsuffixed_int(2, 6)});
  auto ty = toolkit::parse_type(sum);
  // `1 + 2` in the group still parses as an argument, so the refusal below comes from the mapper,
  // which finds three trees where it wants one literal.
  ASSERT_TRUE(ty.ok());
  auto r = map_type(*ty, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors().front().message,
            "incorrect number of generic arguments, expect one for BytesN<N>");
}

TEST(MapType, DeepNestingIsAnErrorNotACrash) {
  // Built directly: the parser bounds what it reads itself.
  auto nested = [](int levels) {
    // Starts from `()` and wraps it once per level, so `nested(2)` is `(((),),)` and its innermost
    // tuple is mapped at depth 2. Moving the inner type at each step avoids copying the whole
    // chain again.
    toolkit::Type t;
    t.kind = toolkit::TypeKind::Tuple;
    for (int i = 0; i < levels; ++i) {
      toolkit::Type outer;
      outer.kind = toolkit::TypeKind::Tuple;
      outer.elems.push_back(std::move(t));
      t = std::move(outer);
    }
    return t;
  };
  // The two sizes bracket the limit: 900 levels must still map, and 5000 must not. A change of the
  // limit within that range leaves this test alone.
  auto ok = map_type(nested(900), false);
  EXPECT_TRUE(ok.ok());
  auto deep = map_type(nested(5000), false);
  ASSERT_FALSE(deep.ok());
  // The text tells this error from the plain refusal of a type; the mapper gives it at the first
  // level past the limit and does not visit the rest.
  EXPECT_EQ(deep.errors().front().message, toolkit::kNestingTooDeep);
}

}  // namespace
}  // namespace quorvan::macros
