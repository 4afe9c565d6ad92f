/*
 * Checks the parsing of trait and impl blocks, the views of their methods and the parameter and
 * result helpers, mostly with tables of Rust source text. Each text is lexed with numbered spans,
 * so a test can tell by id which tree an error or an output points at. Token output is compared in
 * compact() form, which leaves spacing out of the comparison.
 */
#include "macros/syn_ext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "macros/doc.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

using toolkit::SpanId;
using toolkit::TokenStream;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

using toolkit::test_support::compact;

// A failed parse is recorded but does not end the test: the caller goes on with an empty impl
// item. The error message is read only on failure, since a good result has no first error to take.
HasFnsItem parsed(std::string_view text) {
  auto r = parse_has_fns_item(tokens(text));
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.errors().front().message);
  return r.ok() ? std::move(*r) : HasFnsItem{};
}

std::vector<std::string> fn_names(const HasFnsItem& item) {
  std::vector<std::string> out;
  for (const Fn& f : item.fns()) out.push_back(f.ident().text);
  return out;
}

toolkit::FnArg arg(std::string_view text) {
  auto r = toolkit::parse_fn_arg(tokens(text));
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : toolkit::FnArg{};
}

using Names = std::vector<std::string>;

TEST(HasFnsItem, ContractFunctionsOfImplBlocksAndTraits) {
  struct Case {
    std::string text;
    HasFnsItem::Kind kind;
    std::string name;
    Names fns;
  };
  // The first row has six functions of different visibility, of which only the plain `pub` ones,
  // `a` and `f`, count; the constant, the type and the macro call are no functions. In `impl Bar
  // for Foo` the missing `pub` does not matter, and the name is the self type `Foo`, not the trait
  // `Bar`.
  const std::vector<Case> cases = {
      {"impl Foo { pub fn a() {} fn b() {} pub(crate) fn c() {} pub(super) fn d() {} "
       "pub(in crate::x) fn e() {} const X: u32 = 1; type T = u8; m!(); pub fn f(&self) {} }",
       HasFnsItem::Kind::Impl, "Foo", {"a", "f"}},
      {"impl Bar for Foo { fn a() {} fn b() {} const X: u32 = 1; }", HasFnsItem::Kind::Impl,
       "Foo", {"a", "b"}},
      {"#[contractimpl] impl<'a, T> a::b::Foo<T> where T: Copy { pub fn x() {} }",
       HasFnsItem::Kind::Impl, "a::b::Foo<T>", {"x"}},
      {"pub trait Api { fn a(env: Env); fn b() -> u32 { 1 } const C: u8; type T; }",
       HasFnsItem::Kind::Trait, "Api", {"a", "b"}},
      {"impl Empty {}", HasFnsItem::Kind::Impl, "Empty", {}},
  };
  for (const Case& c : cases) {
    HasFnsItem item = parsed(c.text);
    EXPECT_EQ(item.kind, c.kind) << c.text;
    EXPECT_EQ(compact(item.name()), compact(c.name)) << c.text;
    EXPECT_EQ(fn_names(item), c.fns) << c.text;
  }
}

TEST(HasFnsItem, DropsOuterAttributesAndPub) {
  HasFnsItem t = parsed("/// docs\n#[contractclient(name = \"C\")] pub trait T { fn a(); }");
  ASSERT_EQ(t.kind, HasFnsItem::Kind::Trait);
  EXPECT_TRUE(t.trait_item.attrs.empty());
  EXPECT_EQ(t.trait_item.vis.kind, toolkit::VisKind::Inherited);
  // The printed tokens show that the item's token range was cut too, not just its fields cleared.
  EXPECT_EQ(compact(toolkit::to_tokens(t.trait_item)), "traitT{fna();}");

  HasFnsItem i = parsed("#[a] #[b] impl Foo { pub fn x() {} }");
  ASSERT_EQ(i.kind, HasFnsItem::Kind::Impl);
  EXPECT_TRUE(i.impl.attrs.empty());
  EXPECT_EQ(compact(toolkit::to_tokens(i.impl)), "implFoo{pubfnx(){}}");
}

TEST(HasFnsItem, OtherItemsFailAtTheTokenInPlaceOfTheKeyword) {
  struct Case {
    std::string text;
    std::string message;
    SpanId at;  // span id of the tree (preorder, from 1)
  };
  // A group is numbered before its content. In `#[x] enum E {}` the `#` is 1, the brackets 2, `x`
  // 3 and `enum` 4. `pub(crate) trait T {}` fails at the parentheses, id 2, because the `pub`
  // before them was accepted.
  const std::vector<Case> cases = {
      {"struct S;", "expected `trait` or `impl`", 1},
      {"#[x] enum E {}", "expected `trait` or `impl`", 4},
      {"pub(crate) trait T {}", "expected `trait` or `impl`", 2},
      {"unsafe trait T {}", "expected `trait` or `impl`", 1},
      {"unsafe impl Send for S {}", "expected `trait` or `impl`", 1},
      {"pub fn f() {}", "expected `trait` or `impl`", 2},
      {"#[x] pub", "unexpected end of input, expected `trait` or `impl`", 4},
  };
  for (const Case& c : cases) {
    auto r = parse_has_fns_item(tokens(c.text));
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.errors().front().message, c.message) << c.text;
    EXPECT_EQ(r.errors().front().start, c.at) << c.text;
  }
  // With no tree at all there is no span to point at, so the call site stands in.
  auto empty = parse_has_fns_item({});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.errors().front().start, toolkit::kCallSite);
  // Errors inside the item come from the parser.
  EXPECT_FALSE(parse_has_fns_item(tokens("impl Foo { pub fn }")).ok());
  EXPECT_FALSE(parse_has_fns_item(tokens("trait T {} extra")).ok());
}

TEST(Fn, ViewsOfTheMethod) {
  HasFnsItem item = parsed(
      "impl C { /// Adds.\n#[inline] pub fn add(&self, env: Env, x: u32) -> u32 { x }\n"
      "pub fn none() {} }");
  std::vector<Fn> fns = item.fns();
  ASSERT_EQ(fns.size(), 2u);
  EXPECT_EQ(fns[0].ident().text, "add");
  EXPECT_EQ(fns[0].attrs().size(), 2u);
  EXPECT_EQ(std::string(docs_from_attrs(fns[0].attrs()).as_ref()), "Adds.");
  EXPECT_EQ(fns[0].inputs().size(), 3u);
  EXPECT_EQ(fns[0].inputs()[0].kind, toolkit::FnArgKind::Receiver);
  ASSERT_TRUE(fns[0].declared_output().has_value());
  EXPECT_EQ(compact(toolkit::to_tokens(*fns[0].declared_output())), "u32");
  EXPECT_TRUE(fns[1].inputs().empty());
  EXPECT_FALSE(fns[1].declared_output().has_value());
}

TEST(Fn, OutputAndTryOutput) {
  // `OK` and `ERR` are placeholders that try_of fills in. `OK` stands twice, as the success type
  // and inside its conversion error.
  const std::string kTry =
      "::core::result::Result<::core::result::Result<OK, <OK as"
      " quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::Val>>::"
      "Error>, ::core::result::Result<ERR, quorvan_sdk::InvokeError>>";
  auto try_of = [&](std::string ok, std::string err) {
    std::string s = kTry;
    // Replaces until no `OK` is left, so the text put in must not contain `OK` itself or the loop
    // would not end. `ERR` stands once and is replaced once.
    for (std::size_t p; (p = s.find("OK")) != std::string::npos;) s.replace(p, 2, ok);
    s.replace(s.find("ERR"), 3, err);
    return s;
  };
  struct Case {
    std::string ret;  // the declared return, "" for none
    std::string output;
    std::string try_output;
  };
  // The last three rows only look like results: a single argument, a lifetime as the second
  // argument, and parentheses around the type. Each is taken whole as the success type and paired
  // with the SDK's error.
  const std::vector<Case> cases = {
      {"-> Result<u32, MyError>", "u32", try_of("u32", "MyError")},
      {"-> core::result::Result<Vec<u32>, E>", "Vec<u32>", try_of("Vec<u32>", "E")},
      {"-> u32", "u32", try_of("u32", "quorvan_sdk::Error")},
      {"", "()", try_of("()", "quorvan_sdk::Error")},
      {"-> Result<u32>", "Result<u32>", try_of("Result<u32>", "quorvan_sdk::Error")},
      {"-> Result<u32, 'a>", "Result<u32,'a>", try_of("Result<u32,'a>", "quorvan_sdk::Error")},
      {"-> (Result<u32, E>)", "(Result<u32,E>)", try_of("(Result<u32,E>)", "quorvan_sdk::Error")},
  };
  const TokenStream sdk = tokens("quorvan_sdk");
  for (const Case& c : cases) {
    HasFnsItem item = parsed("trait T { fn f(env: Env) " + c.ret + "; }");
    ASSERT_EQ(item.fns().size(), 1u) << c.ret;
    // The copy outlives the temporary list it is taken from, because it points into `item` and not
    // into the list.
    Fn f = item.fns()[0];
    EXPECT_EQ(compact(f.output()), compact(c.output)) << c.ret;
    EXPECT_EQ(compact(f.try_output(sdk)), compact(c.try_output)) << c.ret;
  }
  // The crate path is spliced wherever the SDK is named.
  HasFnsItem item = parsed("trait T { fn f(); }");
  EXPECT_EQ(compact(item.fns()[0].try_output(tokens("crate"))),
            compact("::core::result::Result<::core::result::Result<(), <() as"
                    " crate::TryFromVal<crate::Env, crate::Val>>::Error>, "
                    "::core::result::Result<crate::Error, crate::InvokeError>>"));
}

// Spans of every tree of `out`, groups and their content, depth first.
void all_spans(const TokenStream& out, std::vector<SpanId>& spans) {
  for (const toolkit::TokenTree& t : out) {
    spans.push_back(t.span);
    if (t.is_group()) all_spans(t.stream(), spans);
  }
}

// The `try_` method's result type names the success type's conversion error;
// the compiler checks that against the whole type. Its own tokens stand at
// the success type as written; the author's tokens keep their places; with
// nothing declared it all stands at the call site.
TEST(Fn, TryOutputStandsAtTheSuccessType) {
  struct Case {
    std::string ret;
    bool from_result;  // the success type is the first argument of `Result`
  };
  for (const Case& c : std::vector<Case>{{"-> Result<Vec<u32>, E>", true}, {"-> Plain", false}}) {
    HasFnsItem item = parsed("trait T { fn f(env: Env) " + c.ret + "; }");
    const Fn f = item.fns()[0];
    const toolkit::Type& declared = *f.declared_output();
    const SpanId ok_first = c.from_result ? unpack_result(declared)->first.first() : declared.first();
    const TokenStream sdk = tokens("quorvan_sdk");
    // `own` collects the spans that came in from outside, those of the declared type and of the
    // crate path. Whatever else turns up in `spans` belongs to trees that try_output made.
    std::vector<SpanId> own, spans;
    all_spans(toolkit::to_tokens(declared), own);
    all_spans(sdk, own);
    all_spans(f.try_output(sdk), spans);
    std::size_t located = 0;
    for (SpanId s : spans) {
      if (std::find(own.begin(), own.end(), s) != own.end()) continue;
      EXPECT_EQ(s, toolkit::located_at(ok_first)) << c.ret;
      ++located;
    }
    // Without this check the loop could pass by skipping every span.
    EXPECT_GT(located, 0u) << c.ret;
  }
  std::vector<SpanId> spans;
  all_spans(parsed("trait T { fn f(); }").fns()[0].try_output(tokens("quorvan_sdk")), spans);
  // The crate path's tree has a plain id without this bit, so here all spans can be checked alike.
  for (SpanId s : spans) EXPECT_EQ(s & toolkit::kLocatedAt, 0u);
}

TEST(FnArgIdent, PlainNamesOnly) {
  for (std::string_view text : {"x: u32", "mut x: u32", "ref x: u32", "ref mut x: Vec<u8>",
                                "x @ Some(_): Option<u32>"}) {
    auto r = fn_arg_ident(arg(text));
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(r->text, "x") << text;
  }
  for (std::string_view text :
       {"(a, b): (u32, u32)", "_: u32", "&self", "self", "mut self", "Point { x, y }: Point",
        "&x: &u32"}) {
    // The stream is kept here, unlike in arg(), to compare both ends of the error with the first
    // and last tree. For `(a, b): (u32, u32)` those are ids 1 and 6.
    TokenStream ts = tokens(text);
    auto r = fn_arg_ident(*toolkit::parse_fn_arg(ts));
    ASSERT_FALSE(r.ok()) << text;
    const auto& e = r.errors().front();
    EXPECT_EQ(e.message, "argument in this form is not supported, use simple named arguments only");
    EXPECT_EQ(e.start, ts.front().span) << text;
    EXPECT_EQ(e.end, ts.back().span) << text;
  }
}

TEST(FnArgMakeRef, ReferencesTheTypeUnlessItIsOne) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"v: Vec<u32>", "v: &Vec<u32>"},
      {"amount: i128", "amount: &i128"},
      {"#[allow(unused)] mut x: (u32, bool)", "#[allow(unused)] mut x: &(u32, bool)"},
      {"v: &mut Vec<u32>", "v: &mut Vec<u32>"},
      {"b: &Bytes", "b: &Bytes"},
      {"b: &'a Bytes", "b: &'a Bytes"},
      {"&self", "&self"},
      {"self", "self"},
      {"(a, b): (u32, u32)", "(a, b): &(u32, u32)"},
  };
  for (const Case& c : cases) {
    toolkit::FnArg in = arg(c.in);
    toolkit::FnArg out = fn_arg_make_ref(in);
    EXPECT_EQ(compact(toolkit::to_tokens(out)), compact(c.out)) << c.in;
    EXPECT_EQ(compact(toolkit::to_tokens(in)), compact(c.in)) << c.in;
    if (out.kind == toolkit::FnArgKind::Typed) {
      // After the call each typed parameter has a reference type, whether it was written so or
      // made one. Receivers have no `: ` to cut at below and are skipped.
      EXPECT_EQ(out.ty.kind, toolkit::TypeKind::Reference) << c.in;
      // In `v: &Vec<u32>` the cut falls at 3 and leaves `&Vec<u32>`, so the type's own tokens must
      // begin at the `&`.
      EXPECT_EQ(compact(toolkit::to_tokens(out.ty)), compact(c.out.substr(c.out.find(": ") + 2)));
    }
  }
  // The old type's trees are the input's own (they keep their origins); the
  // new `&` is the library's.
  TokenStream ts = tokens("x: u32");
  toolkit::FnArg out = fn_arg_make_ref(*toolkit::parse_fn_arg(ts));
  TokenStream made = toolkit::to_tokens(out);
  // The trees are `x`, `:`, `&` and `u32`: index 2 is the new one, and index 3 was index 2 in the
  // input.
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[2].origin, 0u);
  EXPECT_EQ(made[3].origin, ts[2].origin);
  // Gives the comparison above its meaning, as two zero origins would be equal as well.
  EXPECT_NE(made[3].origin, 0u);
}

TEST(UnpackResult, ExactlyTwoTypeArguments) {
  struct Case {
    std::string type;
    bool unpacks;
    std::string ok, err;
  };
  // Having two arguments is not enough: a lifetime or a number among them rules the type out. Only
  // the outermost type is looked at, so `Option<Result<u32, E>>` gives nothing.
  const std::vector<Case> cases = {
      {"Result<u32, MyError>", true, "u32", "MyError"},
      {"core::result::Result<Vec<u8>, (u32, E)>", true, "Vec<u8>", "(u32, E)"},
      {"Result<u32>", false, "", ""},
      {"Result<'a, u32>", false, "", ""},
      {"Result<u32, 3>", false, "", ""},
      {"Result<u32, E, F>", false, "", ""},
      {"Result", false, "", ""},
      {"(Result<u32, E>)", false, "", ""},
      {"Option<Result<u32, E>>", false, "", ""},
  };
  for (const Case& c : cases) {
    auto ty = toolkit::parse_type(tokens(c.type));
    ASSERT_TRUE(ty.ok()) << c.type;
    auto r = unpack_result(*ty);
    ASSERT_EQ(r.has_value(), c.unpacks) << c.type;
    if (!r) continue;
    EXPECT_EQ(compact(toolkit::to_tokens(r->first)), compact(c.ok));
    EXPECT_EQ(compact(toolkit::to_tokens(r->second)), compact(c.err));
  }
}

}  // namespace
}  // namespace quorvan::macros
