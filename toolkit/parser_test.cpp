/*
 * Checks the Rust parser by lexing Rust text into token trees, parsing them as items, types,
 * paths, arguments or expressions, and comparing the resulting nodes with expected text. The usual
 * path is lex_ids, a parse function, then str, whose output is set against canon of the expected
 * text, so that both sides go through one printer. The span ids from lex_ids tie nodes and errors
 * back to input trees: same_trees checks round trips and text_at names the tree where an error
 * stands. Error tables run through check_errors, and the depth tests build their nested input as
 * trees around kMaxNestingDepth.
 */
#include "toolkit/parser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/lexer.hpp"
#include "toolkit/printer.hpp"

namespace quorvan::toolkit {
namespace {

// `$` followed by `crate` is how a macro_rules expansion hands `$crate` over:
// one identifier. Source text lexes it as two trees; join them.
TokenStream join_dollar_crate(const TokenStream& in) {
  // The input stays as it is and a new stream is built. `$crate::x` lexes as five trees (`$`,
  // `crate`, `:`, `:`, `x`) and leaves here as four.
  TokenStream out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const TokenTree& t = in[i];
    // The bound is tested before in[i + 1] is read, so a `$` at the end of a stream is copied as
    // an ordinary tree.
    if (t.is_punct('$') && i + 1 < in.size() && in[i + 1].is_ident("crate")) {
      // The joined identifier starts as a copy of the `crate` tree and so keeps that tree's span;
      // the span of the `$` is dropped.
      TokenTree id = in[i + 1];
      id.text = "$crate";
      out.push_back(id);
      // Steps over the `crate` tree, which would otherwise follow `$crate` as a second identifier.
      ++i;
    } else if (t.is_group()) {
      // A group's children are a shared stream of const trees, so they can't be edited in place:
      // the group is copied with its span and delimiter, and its content replaced by a converted
      // stream.
      TokenTree g = t;
      g.children = std::make_shared<const TokenStream>(join_dollar_crate(t.stream()));
      out.push_back(g);
    } else {
      out.push_back(t);
    }
  }
  return out;
}

// Lexes `text` with one span id (and origin) per tree, ids from 1.
TokenStream lex_ids(std::string_view text) {
  // Lives for this call alone: the returned trees are compared by span id, so the positions aren't
  // needed once lexing is done.
  std::vector<SourcePos> pos;
  LexSpans spans;
  spans.positions = &pos;
  auto r = lex(text, spans);
  EXPECT_TRUE(r.ok()) << text;
  // gtest's ASSERT macros return without a value and don't fit a function that returns one. A
  // lexing failure is therefore recorded above and an empty stream handed on, which the parser
  // then sees as empty input.
  if (!r.ok()) return {};
  return join_dollar_crate(*r);
}

// The text of the tree with span `id` (searched through groups), or a
// marker when the span names no tree ("<none>"; the call site: "<call site>").
std::string text_at(const TokenStream& ts, SpanId id) {
  // Tested before the search because the call site is no tree of the stream; an error on empty
  // input stands there.
  if (id == kCallSite) return "<call site>";
  for (const TokenTree& t : ts) {
    // Depth first, in source order, and the first match wins. A group is tested before its
    // content, so an error placed on the group itself reads as "<group>".
    if (t.span == id) return t.is_group() ? std::string("<group>") : t.text;
    if (t.is_group()) {
      std::string s = text_at(t.stream(), id);
      // The marker doubles as the "not in this group" answer of the recursive call, so the search
      // goes on with the next tree after it.
      if (s != "<none>") return s;
    }
  }
  return "<none>";
}

// Identical trees: kind, text, spacing, span, origin, delimiter, content.
bool same_trees(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    if (x.kind != y.kind || x.text != y.text || x.span != y.span || x.origin != y.origin ||
        x.spacing != y.spacing || x.delimiter != y.delimiter)
      return false;
    // Groups that share one children pointer are equal without a look inside; the recursion runs
    // only when the content is held by two different streams.
    if (x.is_group() && x.children != y.children && !same_trees(x.stream(), y.stream()))
      return false;
  }
  return true;
}

// A file that can't be opened gives an empty string and no error, which is why the two
// whole-corpus tests start by asserting that the text isn't empty.
std::string read_file(const std::string& rel) {
  std::ifstream in(std::string(QUORVAN_SOURCE_DIR) + "/" + rel);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The printed form of Rust text, to compare printed nodes with.
std::string canon(std::string_view text) {
  // An empty text gives an empty string. The tables below rely on that: they write "" for an
  // absent part and compare canon("") with the "" chosen when the node has no such part.
  auto r = lex(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? print(join_dollar_crate(*r)) : "";
}

// The counterpart of canon. With both sides printed from trees, whitespace in the expected
// literals doesn't matter: `{1}` matches a body written as `{ 1 }`.
std::string str(const TokenRange& r) { return print(r.to_stream()); }
std::string str(const Node& n) { return print(to_tokens(n)); }

// Unwraps a result for tests that go on to look at the node. On failure the error is recorded with
// the source text and a default node returned, so the test continues and its later checks may fail
// as well.
template <class T>
T parsed(Result<T> r, std::string_view text) {
  EXPECT_TRUE(r.ok()) << text << "\n  error: " << (r.ok() ? "" : r.errors().front().message);
  if (!r.ok()) return T{};
  return std::move(*r);
}

// The stream from lex_ids is a temporary that is gone when this returns, so the returned node has
// to keep its own hold on the input trees. NodesKeepTheirInputAlive tests that property directly.
Item item(std::string_view text) { return parsed(parse_item(lex_ids(text)), text); }
Type type(std::string_view text) { return parsed(parse_type(lex_ids(text)), text); }

// ---- corpus: everything parses, and prints back as its own trees ----

TEST(ParserCorpus, ItemsParseWholeAndPrintBack) {
  std::string text = read_file("testdata/parser/items.rs");
  ASSERT_FALSE(text.empty());
  // Starts with one chunk for the lines before the first separator. A separator on the first or
  // last line would leave an empty chunk, and parse_item rejects empty input.
  std::vector<std::string> chunks(1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 is a "starts with" test, so a separator counts only at the very start
    // of a line.
    if (line.rfind("//~~~", 0) == 0) {
      chunks.emplace_back();
    } else {
      // getline strips the newline; it is put back so that a line comment in the corpus still ends
      // where its line ends.
      chunks.back() += line + "\n";
    }
  }
  // Keeps the test from passing on a cut-down corpus or one whose separators no longer match: at
  // least 41 items are required.
  ASSERT_GT(chunks.size(), 40u);
  for (const std::string& chunk : chunks) {
    TokenStream ts = lex_ids(chunk);
    auto r = parse_item(ts);
    // gtest evaluates the streamed message only when the check fails, so errors() is read here
    // only for a result that has errors.
    ASSERT_TRUE(r.ok()) << chunk << "\n  error: " << r.errors().front().message << " at "
                        << text_at(ts, r.errors().front().start);
    // same_trees compares spans too, so printing back must yield the input's own trees, not merely
    // trees with equal text.
    EXPECT_TRUE(same_trees(to_tokens(*r), ts)) << chunk;
    // The node covers the chunk from its first tree to its last. front() and back() are valid here
    // because an empty stream would have failed the assertion above.
    EXPECT_EQ(r->first(), ts.front().span);
    EXPECT_EQ(r->last(), ts.back().span);
  }
}

TEST(ParserCorpus, TypesParseWholeAndPrintBack) {
  std::string text = read_file("testdata/parser/types.txt");
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    // One type per line; blank lines and lines starting with `#` are notes and don't count towards
    // n.
    if (line.empty() || line[0] == '#') continue;
    ++n;
    TokenStream ts = lex_ids(line);
    auto r = parse_type(ts);
    ASSERT_TRUE(r.ok()) << line << "\n  error: " << r.errors().front().message << " at "
                        << text_at(ts, r.errors().front().start);
    EXPECT_TRUE(same_trees(to_tokens(*r), ts)) << line;
  }
  // As with the items, a floor of 51 types guards against a loop that skipped nearly everything.
  EXPECT_GT(n, 50);
}

// Damaged items never crash the parser: each gives a node or one error at a
// tree of the input (or the call site).
TEST(ParserCorpus, DamagedItemsGiveErrorsAtInputTrees) {
  std::string text = read_file("testdata/parser/items.rs");
  // A fixed seed makes the damage the same in each run as long as the corpus text is unchanged, so
  // a failing chunk can be reproduced.
  std::uint64_t seed = 12345;
  auto rnd = [&seed](std::uint64_t n) {
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^64 by definition. The
    // shift below drops the low 33 bits, which are the least random ones in such a generator, and
    // the result lies in 0 to n - 1, so n must not be zero.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((seed >> 33) % n);
  };
  int errors = 0;
  for (int i = 0; i < 3000; ++i) {
    std::size_t at = rnd(text.size());
    // One to six characters are cut out, since rnd(6) gives 0 to 5.
    std::size_t len = 1 + rnd(6);
    // Finds the chunk around `at`. With separators at offsets 100 (its newline at 105) and 180, at
    // = 150 and len = 4 give start = 106 and end = 180, and the chunk becomes [106, 150) joined to
    // [154, 180).
    std::size_t start = text.rfind("//~~~", at);
    start = start == std::string::npos ? 0 : text.find('\n', start) + 1;
    std::size_t end = text.find("//~~~", at);
    if (end == std::string::npos) end = text.size();
    // Skips a cut that starts inside a separator line (at < start) or would run past the end of
    // the chunk, since either would damage the separator instead of an item.
    if (start >= end || at < start || at + len > end) continue;
    std::string chunk = text.substr(start, at - start) + text.substr(at + len, end - at - len);
    std::vector<SourcePos> pos;
    LexSpans spans;
    spans.positions = &pos;
    // Calls lex directly: lex_ids would report a lexing failure as a test failure, while here
    // damage such as a lost bracket is expected and the chunk is simply passed over.
    auto ts = lex(chunk, spans);
    if (!ts.ok()) continue;
    auto r = parse_item(*ts);
    if (r.ok()) {
      // A cut can leave a valid item, for instance by shortening a name. Such an item has to print
      // back exactly like an undamaged one.
      EXPECT_TRUE(same_trees(to_tokens(*r), *ts)) << chunk;
      continue;
    }
    ++errors;
    ASSERT_EQ(r.errors().size(), 1u);
    EXPECT_NE(text_at(*ts, r.errors()[0].start), "<none>") << chunk;
  }
  // Of the 3000 attempts some are skipped and some still parse; more than 500 must reach the error
  // path for the loop to say something about it.
  EXPECT_GT(errors, 500);
}

// ---- types ----

TEST(ParserTypes, Kinds) {
  // Several rows are near neighbours: the trailing comma alone separates the tuple `(u8,)` from
  // the parenthesised `(u8)`, the `; 4` separates an array from a slice, and a `+` makes a trait
  // object even without `dyn`.
  const std::pair<const char*, TypeKind> cases[] = {
      {"u32", TypeKind::Path},          {"<T as Tr>::A", TypeKind::Path},
      {"()", TypeKind::Tuple},          {"(u8,)", TypeKind::Tuple},
      {"(u8)", TypeKind::Paren},        {"&u8", TypeKind::Reference},
      {"*const u8", TypeKind::Ptr},     {"[u8; 4]", TypeKind::Array},
      {"[u8]", TypeKind::Slice},        {"fn(u8)", TypeKind::BareFn},
      {"for<'a> fn(&'a u8)", TypeKind::BareFn},
      {"impl Copy", TypeKind::ImplTrait}, {"dyn Copy", TypeKind::TraitObject},
      {"Copy + Send", TypeKind::TraitObject}, {"!", TypeKind::Never},
      {"_", TypeKind::Infer},           {"m!(u8)", TypeKind::Macro},
  };
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(type(text).kind, kind) << text;
  }
}

TEST(ParserTypes, PathSegmentsAndGenericArguments) {
  // One argument of each form, in a fixed order that the indices below follow. What comes after
  // the name decides the kind: `Item = u8` is an associated type, `C = 4` an associated const
  // because a literal follows, and `Assoc: Copy` a constraint.
  Type t = type("::a::b::Map<'a, u32, 3, { N }, Item = u8, C = 4, Assoc: Copy, Gat<'x> = T>");
  ASSERT_EQ(t.kind, TypeKind::Path);
  EXPECT_TRUE(t.path.leading_colon);
  ASSERT_EQ(t.path.segments.size(), 3u);
  const PathSegment& last = t.path.segments.back();
  EXPECT_EQ(last.ident->text, "Map");
  ASSERT_EQ(last.args_kind, PathArgsKind::Angle);
  EXPECT_EQ(str(last.angle), canon("<'a, u32, 3, {N}, Item = u8, C = 4, Assoc: Copy, Gat<'x> = T>"));
  const std::vector<GenericArg>& a = last.angle.args;
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[0].kind, GenericArgKind::Lifetime);
  EXPECT_EQ(a[0].lifetime.text(), "'a");
  EXPECT_EQ(a[1].kind, GenericArgKind::Type);
  EXPECT_EQ(str(*a[1].type), canon("u32"));
  EXPECT_EQ(a[2].kind, GenericArgKind::Const);
  EXPECT_EQ(str(a[2].expr), canon("3"));
  EXPECT_EQ(a[3].kind, GenericArgKind::Const);
  EXPECT_EQ(a[4].kind, GenericArgKind::AssocType);
  EXPECT_EQ(a[4].ident->text, "Item");
  EXPECT_EQ(str(*a[4].type), canon("u8"));
  EXPECT_EQ(a[5].kind, GenericArgKind::AssocConst);
  EXPECT_EQ(a[6].kind, GenericArgKind::Constraint);
  ASSERT_EQ(a[6].bounds.size(), 1u);
  // Arguments on the name itself, as in `Gat<'x> = T`, are kept in `generics` and don't change the
  // kind.
  EXPECT_EQ(a[7].kind, GenericArgKind::AssocType);
  ASSERT_TRUE(a[7].generics.has_value());
  EXPECT_EQ(str(*a[7].generics), canon("<'x>"));
  // get_ident answers only for a path that is a bare name. This one has a leading `::`, three
  // segments and arguments, so the result is null; `Foo` below gives its identifier.
  EXPECT_EQ(t.path.get_ident(), nullptr);
  EXPECT_EQ(type("Foo").path.get_ident()->text, "Foo");
}

// Closing `>` tokens are single joint puncts: each closes one list, so the
// inner type ends at its own `>` and keeps exactly its trees.
TEST(ParserTypes, NestedClosersSplitPerList) {
  // Three lists end within this type, two of them at the adjacent `>>` after the inner `u8`. Were
  // that pair taken as one token, the comma after it would land in the wrong list.
  Type t = type("Result<Vec<Vec<u8>>, Map<u8, u8>>");
  const auto& args = t.path.segments[0].angle.args;
  ASSERT_EQ(args.size(), 2u);
  const Type& ok = *args[0].type;
  EXPECT_EQ(str(ok), canon("Vec<Vec<u8>>"));
  EXPECT_EQ(str(*ok.path.segments[0].angle.args[0].type), canon("Vec<u8>"));
  EXPECT_EQ(str(*args[1].type), canon("Map<u8, u8>"));
  // `>=` and `>>=` after generics in an expression context.
  Expr e = parsed(parse_expr(lex_ids("x as Vec<Vec<u8>>= y")), "cast");
  EXPECT_EQ(str(e), canon("x as Vec<Vec<u8>>= y"));
  // Without a space before `=`, the type has to stop after its last `>` and leave the `=` to
  // introduce the value; both the type and the value are checked for that.
  ItemImpl im = item("impl S { const X: Vec<Vec<u8>>= v; const Y: A<B<C<D>>>= w; }").impl;
  ASSERT_EQ(im.items.size(), 2u);
  EXPECT_EQ(str(*im.items[0].ty), canon("Vec<Vec<u8>>"));
  EXPECT_EQ(str(*im.items[0].value), "v");
  // `>>>=`: three lists closed, then `=`.
  EXPECT_EQ(str(*im.items[1].value), "w");
  // Indices count top-level trees: `f` 0, `::` 1 and 2, `<` 3, `Vec` 4, `<` 5, `u8` 6, `>` 7 and
  // 8, the parenthesis group 9, and the ending comma 10. The comma between a and b is hidden
  // inside the group.
  auto end = parse_expr_end(lex_ids("f::<Vec<u8>>(a, b), rest"), 0);
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(*end, 10u);
}

TEST(ParserTypes, ReferencesPointersArraysFnPointers) {
  Type r = type("&'a mut Vec<u8>");
  EXPECT_EQ(r.lifetime->text(), "'a");
  EXPECT_TRUE(r.is_mut);
  EXPECT_EQ(str(r.elem()), canon("Vec<u8>"));
  // `&&` is read as two references, so the outer one isn't mutable and its element is a reference
  // again.
  EXPECT_FALSE(type("&&u8").is_mut);
  EXPECT_EQ(type("&&u8").elem().kind, TypeKind::Reference);
  EXPECT_TRUE(type("*mut u8").is_mut);
  EXPECT_FALSE(type("*const u8").is_mut);
  // The length is an expression up to the end of the bracket group; the comma in `f(x, y)` sits in
  // a group of its own and doesn't end it.
  Type a = type("[u8; N * 2 + f(x, y)]");
  EXPECT_EQ(str(a.len), canon("N * 2 + f(x, y)"));
  Type f = type("for<'a> unsafe extern \"C\" fn(x: &'a u8, _: u16, u32, ...) -> u8");
  EXPECT_TRUE(f.is_unsafe);
  EXPECT_EQ(str(*f.abi), "extern \"C\"");
  // The `...` is held in `variadic` and isn't an input, so three are counted. `_` counts as a
  // parameter name, while the bare `u32` has none.
  ASSERT_EQ(f.fn_inputs.size(), 3u);
  EXPECT_EQ(f.fn_inputs[0].name->text, "x");
  EXPECT_EQ(f.fn_inputs[1].name->text, "_");
  EXPECT_FALSE(f.fn_inputs[2].name.has_value());
  EXPECT_TRUE(f.variadic.has_value());
  EXPECT_EQ(str(*f.fn_output), canon("u8"));
  EXPECT_EQ(f.for_lifetimes->lifetimes.size(), 1u);
}

TEST(ParserTypes, BoundsOfImplAndDyn) {
  // The `+` after `-> u8` ends the return type and continues the outer list. Hence four bounds
  // here, with the output of `Fn` being just `u8`.
  Type t = type("impl for<'a> Fn(&'a u8) -> u8 + ?Sized + 'static + use<'a>");
  ASSERT_EQ(t.bounds.size(), 4u);
  const TypeParamBound& f = t.bounds[0];
  EXPECT_TRUE(f.for_lifetimes.has_value());
  ASSERT_EQ(f.path.segments[0].args_kind, PathArgsKind::Paren);
  EXPECT_EQ(f.path.segments[0].paren->inputs.size(), 1u);
  EXPECT_EQ(str(*f.path.segments[0].paren->output), canon("u8"));
  EXPECT_TRUE(t.bounds[1].maybe);
  EXPECT_EQ(t.bounds[2].kind, BoundKind::Lifetime);
  EXPECT_EQ(t.bounds[3].kind, BoundKind::Use);
  // Behind `&`, `+` does not continue the type.
  auto r = parse_type(lex_ids("&dyn A + B"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors()[0].message, "unexpected token");
  EXPECT_TRUE(type("&(dyn A + B)").elem().kind == TypeKind::Paren);
  EXPECT_TRUE(type("dyn A + B").dyn_token);
  // Written without `dyn`, the first bound keeps its trees.
  Type bare = type("a::Copy + Send");
  ASSERT_EQ(bare.bounds.size(), 2u);
  EXPECT_EQ(str(bare.bounds[0]), canon("a::Copy"));
  EXPECT_EQ(str(bare.bounds[0].path), canon("a::Copy"));
  EXPECT_EQ(str(bare.bounds[1]), canon("Send"));
}

TEST(ParserTypes, QualifiedPaths) {
  // `position` is the number of leading segments that belong to the trait. Here `core` and `Trait`
  // make 2, so segments[2] is `Assoc`; `<T>::Assoc` names no trait and has position 0.
  Type t = type("<Vec<u8> as ::core::Trait<u8>>::Assoc::More");
  ASSERT_TRUE(t.qself.has_value());
  EXPECT_TRUE(t.qself->has_as);
  EXPECT_EQ(str(*t.qself->type), canon("Vec<u8>"));
  EXPECT_EQ(t.qself->position, 2u);
  ASSERT_EQ(t.path.segments.size(), 4u);
  EXPECT_EQ(t.path.segments[3].ident->text, "More");
  Type u = type("<T>::Assoc");
  EXPECT_FALSE(u.qself->has_as);
  EXPECT_EQ(u.qself->position, 0u);
  EXPECT_EQ(u.path.segments.size(), 1u);
}

// A `$t:ty` fragment arrives as an invisible group: a type of its own.
TEST(ParserTypes, InvisibleGroups) {
  TokenStream inner = lex_ids("Vec<u8>");
  // Spans such as 50 are chosen by hand, well above the few ids that lex_ids gives to these short
  // texts, so the group can be told from its content.
  TokenStream ts{make_group(Delimiter::None, inner, 50)};
  auto r = parse_type(ts);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, TypeKind::Group);
  EXPECT_EQ(r->elem().kind, TypeKind::Path);
  // The group is part of the node and must come back when it is printed, not just the type inside
  // it.
  EXPECT_TRUE(same_trees(to_tokens(*r), ts));
  // Inside generics and references too.
  TokenStream outer = lex_ids("Option<X>");
  // `Option<X>` lexes as `Option`, `<`, `X`, `>`, so index 2 is the placeholder that gives way to
  // the fragment.
  outer[2] = make_group(Delimiter::None, inner, 51);
  auto o = parse_type(outer);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o->path.segments[0].angle.args[0].type->kind, TypeKind::Group);
  // A group that holds no type is the group's error.
  auto bad = parse_type(TokenStream{make_group(Delimiter::None, lex_ids("u8 u8"), 52)});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.errors()[0].message, "expected end of type");
}

// ---- items ----

TEST(ParserItems, StructForms) {
  // Braced fields come after the where clause; in the tuple struct further down the clause follows
  // the fields. Both orders must end up in generics.where_clause.
  Item named = item("#[a] pub struct S<T> where T: Copy { pub a: T, pub(crate) b: u8 }");
  ASSERT_EQ(named.kind, ItemKind::Type);
  const TypeItem& s = named.type_item;
  EXPECT_EQ(s.kind, TypeItemKind::Struct);
  EXPECT_EQ(s.attrs.size(), 1u);
  EXPECT_EQ(s.vis.kind, VisKind::Public);
  EXPECT_EQ(s.ident->text, "S");
  EXPECT_EQ(s.generics.params.size(), 1u);
  ASSERT_TRUE(s.generics.where_clause.has_value());
  EXPECT_EQ(str(*s.generics.where_clause), canon("where T: Copy"));
  EXPECT_EQ(s.fields.kind, FieldsKind::Named);
  ASSERT_EQ(s.fields.fields.size(), 2u);
  EXPECT_EQ(s.fields.fields[0].ident->text, "a");
  EXPECT_EQ(s.fields.fields[1].vis.kind, VisKind::Restricted);
  EXPECT_EQ(str(s.fields.fields[1].vis), canon("pub(crate)"));

  // `pub (u8)` is a public field of parenthesised type: `u8` isn't one of the words that restrict
  // a visibility. `pub(crate)` above, written with the same kind of group, is a restriction.
  TypeItem t = item("struct T<U>(pub u8, (u8, u16), pub (u8)) where U: Copy;").type_item;
  EXPECT_EQ(t.fields.kind, FieldsKind::Unnamed);
  ASSERT_EQ(t.fields.fields.size(), 3u);
  EXPECT_FALSE(t.fields.fields[0].ident.has_value());
  EXPECT_EQ(t.fields.fields[1].vis.kind, VisKind::Inherited);
  EXPECT_EQ(t.fields.fields[2].vis.kind, VisKind::Public);
  EXPECT_EQ(t.fields.fields[2].ty.kind, TypeKind::Paren);
  EXPECT_TRUE(t.generics.where_clause.has_value());

  TypeItem u = item("struct U;").type_item;
  EXPECT_EQ(u.fields.kind, FieldsKind::Unit);
  // A unit struct has no field trees at all, so its fields node has no first tree and first()
  // falls back to the call site.
  EXPECT_TRUE(u.fields.tokens.empty());
  EXPECT_EQ(u.fields.first(), kCallSite);
}

TEST(ParserItems, Visibilities) {
  // The third column is the restriction's path alone, so `pub(in crate::a)` is expected as
  // `crate::a` without the `in`. An empty string stands for no path.
  const std::tuple<const char*, VisKind, const char*> cases[] = {
      {"struct S;", VisKind::Inherited, ""},
      {"pub struct S;", VisKind::Public, ""},
      {"pub(crate) struct S;", VisKind::Restricted, "crate"},
      {"pub(self) struct S;", VisKind::Restricted, "self"},
      {"pub(super) struct S;", VisKind::Restricted, "super"},
      {"pub(in crate::a) struct S;", VisKind::Restricted, "crate::a"},
  };
  for (const auto& [text, kind, path] : cases) {
    TypeItem t = item(text).type_item;
    EXPECT_EQ(t.vis.kind, kind) << text;
    EXPECT_EQ(t.vis.path ? str(*t.vis.path) : "", canon(path)) << text;
  }
  // `$vis` fragments: an invisible group with a visibility, or empty.
  TokenStream ts = lex_ids("V struct S;");
  ts[0] = make_group(Delimiter::None, lex_ids("pub(crate)"), 90);
  auto r = parse_struct(ts);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->vis.kind, VisKind::Restricted);
  ts[0] = make_group(Delimiter::None, {}, 91);
  r = parse_struct(ts);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->vis.kind, VisKind::Inherited);
  // An empty group means inherited visibility, yet it still belongs to the item's trees, so the
  // item begins at span 91 and not at `struct`.
  EXPECT_EQ(r->first(), 91u);
}

TEST(ParserItems, EnumVariantsAndDiscriminants) {
  // The discriminants are chosen for their commas. Those in `f::<u8, u16>(1)` and `Foo<A, B>`
  // stand between angle brackets, which form no token group, so the parser has to follow the
  // generics to find the comma that ends the variant.
  TypeItem e = item(
                   "enum E { A, B(u8, u16), C { x: u8 }, #[doc = \"d\"] D = 1, E = -1, F = 1 + 2, "
                   "G = f::<u8, u16>(1), H = x as Foo<A, B>, I = (|a, b| a)(1, 2), J = <T as "
                   "Tr>::C, K = 0x10u8 }")
                   .type_item;
  ASSERT_EQ(e.kind, TypeItemKind::Enum);
  ASSERT_EQ(e.variants.size(), 11u);
  EXPECT_EQ(e.variants[0].fields.kind, FieldsKind::Unit);
  EXPECT_FALSE(e.variants[0].discriminant.has_value());
  EXPECT_EQ(e.variants[1].fields.kind, FieldsKind::Unnamed);
  EXPECT_EQ(e.variants[1].fields.fields.size(), 2u);
  EXPECT_EQ(e.variants[2].fields.kind, FieldsKind::Named);
  EXPECT_EQ(e.variants[3].attrs.size(), 1u);
  const char* discr[] = {"1",      "-1",           "1 + 2",      "f::<u8, u16>(1)", "x as Foo<A, B>",
                         "(|a, b| a)(1, 2)", "<T as Tr>::C", "0x10u8"};
  // A, B and C have no discriminant, so entry i belongs to variant 3 + i: i = 0 is `D = 1` and i =
  // 7 is `K = 0x10u8`.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(e.variants[3 + i].discriminant.has_value()) << i;
    EXPECT_EQ(str(*e.variants[3 + i].discriminant), canon(discr[i]));
  }
  // A variant covers its name and its discriminant but not the comma that separates it from the
  // next one.
  EXPECT_EQ(str(e.variants[10]), canon("K = 0x10u8"));
  TypeItem empty = item("enum E {}").type_item;
  EXPECT_TRUE(empty.variants.empty());
}

TEST(ParserItems, Union) {
  TypeItem u = item("pub union U<T: Copy> { a: u32, b: T }").type_item;
  EXPECT_EQ(u.kind, TypeItemKind::Union);
  EXPECT_EQ(u.keyword->text, "union");
  EXPECT_EQ(u.fields.fields.size(), 2u);
  // `union` is only a keyword before a name.
  EXPECT_FALSE(parse_item(lex_ids("union! {}")).ok());
}

TEST(ParserItems, ImplHeaders) {
  // One header with its expected parts; an empty trait_path marks an impl without a trait.
  struct Case {
    const char* text;
    bool is_unsafe, defaultness, negative;
    const char* trait_path;
    const char* self_ty;
  };
  // The `<` after `impl` is ambiguous: in `impl<T> Tr for T` it opens the generic parameters, in
  // `impl <T as Tr>::A {}` it begins the self type. What stands before `for` is the trait; without
  // `for` the same trees are the self type.
  const Case cases[] = {
      {"impl Foo {}", false, false, false, "", "Foo"},
      {"impl<T> Tr for T where T: Copy {}", false, false, false, "Tr", "T"},
      {"unsafe impl<'a> Send for &'a Foo {}", true, false, false, "Send", "&'a Foo"},
      {"impl !Sync for Foo {}", false, false, true, "Sync", "Foo"},
      {"default unsafe impl<T> Spec for Vec<T> {}", true, true, false, "Spec", "Vec<T>"},
      {"impl ::a::Tr<u8> for (u8, u16) {}", false, false, false, "::a::Tr<u8>", "(u8, u16)"},
      {"impl <T as Tr>::A {}", false, false, false, "", "<T as Tr>::A"},
      {"impl Fn(u8) -> u8 for F {}", false, false, false, "Fn(u8) -> u8", "F"},
      {"impl dyn A + Send {}", false, false, false, "", "dyn A + Send"},
  };
  for (const Case& c : cases) {
    auto r = parse_impl(lex_ids(c.text));
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.errors()[0].message;
    EXPECT_EQ(r->is_unsafe, c.is_unsafe) << c.text;
    EXPECT_EQ(r->defaultness, c.defaultness) << c.text;
    EXPECT_EQ(r->negative, c.negative) << c.text;
    EXPECT_EQ(r->trait_path ? str(*r->trait_path) : "", canon(c.trait_path)) << c.text;
    EXPECT_EQ(str(r->self_ty), canon(c.self_ty)) << c.text;
  }
}

TEST(ParserItems, ImplMembers) {
  // The `\n` after the doc comment is needed: without it the comment would swallow the rest of the
  // literal. The doc comment counts as one outer attribute of `a`, while `#![inner]` belongs to
  // the impl.
  ItemImpl im = item(
                    "impl C { #![inner] /// doc\n pub fn a(&self) -> u8 { 1 } fn b(); "
                    "pub(crate) const X: u8 = f(1, 2); type T = u8; m!(x); n! { y } "
                    "default fn d() {} }")
                    .impl;
  EXPECT_EQ(im.inner_attrs.size(), 1u);
  ASSERT_EQ(im.items.size(), 7u);
  const AssocItem& a = im.items[0];
  EXPECT_EQ(a.kind, AssocItemKind::Fn);
  EXPECT_EQ(a.attrs.size(), 1u);
  EXPECT_EQ(a.vis.kind, VisKind::Public);
  EXPECT_EQ(a.sig.ident->text, "a");
  EXPECT_EQ(str(a.body), canon("{1}"));
  EXPECT_EQ(str(*a.sig.output), canon("u8"));
  // A function that ends in `;` is accepted in an impl as well and shows as an empty body, so code
  // that needs a body has to test for it.
  EXPECT_TRUE(im.items[1].body.empty());
  EXPECT_EQ(im.items[2].kind, AssocItemKind::Const);
  EXPECT_EQ(str(*im.items[2].value), canon("f(1, 2)"));
  EXPECT_EQ(im.items[3].kind, AssocItemKind::Type);
  EXPECT_EQ(str(*im.items[3].ty), canon("u8"));
  EXPECT_EQ(im.items[4].kind, AssocItemKind::Macro);
  EXPECT_EQ(str(*im.items[4].mac_path), canon("m"));
  // The closing `;` is part of a macro item written with parentheses; `n! { y }` is complete
  // without one.
  EXPECT_EQ(str(im.items[4]), canon("m!(x);"));
  EXPECT_EQ(im.items[5].kind, AssocItemKind::Macro);
  EXPECT_TRUE(im.items[6].defaultness);
}

TEST(ParserItems, TraitsAndMembers) {
  // The `+` joins two supertraits, the second with its own `for<'a>`. The five members cover a
  // function without and with a body, a const without a value, a type with a bound and a where
  // clause, and a type with a default.
  auto r = parse_trait(lex_ids(
      "#[a] pub unsafe trait T<X>: Clone + for<'a> Fn(&'a u8) where X: Copy { fn f(&self); "
      "fn g() -> u8 { 1 } const C: u8; type A: Copy where Self: Sized; type B = u8; }"));
  ASSERT_TRUE(r.ok()) << r.errors()[0].message;
  EXPECT_TRUE(r->is_unsafe);
  EXPECT_EQ(r->vis.kind, VisKind::Public);
  EXPECT_EQ(r->supertraits.size(), 2u);
  ASSERT_EQ(r->items.size(), 5u);
  EXPECT_TRUE(r->items[0].body.empty());
  EXPECT_FALSE(r->items[1].body.empty());
  EXPECT_FALSE(r->items[2].value.has_value());
  EXPECT_EQ(r->items[3].bounds.size(), 1u);
  EXPECT_TRUE(r->items[3].generics.where_clause.has_value());
  EXPECT_TRUE(r->items[4].ty.has_value());
  EXPECT_TRUE(item("auto trait M {}").trait_item.is_auto);
}

TEST(ParserItems, ImplOrTrait) {
  // is_trait tells which of `trait_item` and `impl` has been filled; the visibility read before
  // the keyword is available on the outer node.
  auto t = parse_item_impl_or_trait(lex_ids("#[x] pub trait T { fn f(); }"));
  ASSERT_TRUE(t.ok());
  EXPECT_TRUE(t->is_trait);
  EXPECT_EQ(t->vis.kind, VisKind::Public);
  EXPECT_EQ(t->trait_item.ident->text, "T");
  auto i = parse_item_impl_or_trait(lex_ids("impl T for S {}"));
  ASSERT_TRUE(i.ok());
  EXPECT_FALSE(i->is_trait);
  EXPECT_EQ(str(i->impl.self_ty), canon("S"));
}

// ---- signatures ----

TEST(ParserSignatures, Qualifiers) {
  // The qualifiers stand in the order Rust prescribes, and the where clause after the return type
  // is stored with the generics.
  Signature s = item("pub const async unsafe extern \"C\" fn f<'a, T>(x: &'a T) -> &'a T where "
                     "T: Copy { x }")
                    .fn.sig;
  EXPECT_TRUE(s.is_const);
  EXPECT_TRUE(s.is_async);
  EXPECT_TRUE(s.is_unsafe);
  EXPECT_EQ(str(*s.abi), "extern \"C\"");
  EXPECT_EQ(s.generics.params.size(), 2u);
  EXPECT_TRUE(s.generics.where_clause.has_value());
  EXPECT_EQ(str(s.inputs_group), canon("(x: &'a T)"));
  Signature v = item("unsafe extern \"C\" fn f(x: i32, #[a] args: ...) {}").fn.sig;
  // As in function pointer types, the `...` parameter isn't counted as an input; here it also
  // keeps its attribute and its name.
  EXPECT_EQ(v.inputs.size(), 1u);
  ASSERT_TRUE(v.variadic.has_value());
  EXPECT_EQ(str(*v.variadic), canon("#[a] args: ..."));
  EXPECT_FALSE(item("fn f() {}").fn.sig.output.has_value());
}

TEST(ParserSignatures, Receivers) {
  // One receiver with its expected parts; an empty lifetime or type means that the receiver has
  // none.
  struct Case {
    const char* text;
    bool reference, is_mut;
    const char* lifetime;
    const char* ty;
  };
  // `mut self` and `&mut self` both set is_mut, so `reference` has to be read along with it to
  // tell a mutable binding from a mutable borrow.
  const Case cases[] = {
      {"self", false, false, "", ""},
      {"mut self", false, true, "", ""},
      {"&self", true, false, "", ""},
      {"&mut self", true, true, "", ""},
      {"&'a self", true, false, "'a", ""},
      {"&'a mut self", true, true, "'a", ""},
      {"self: Box<Self>", false, false, "", "Box<Self>"},
      {"mut self: Pin<&mut Self>", false, true, "", "Pin<&mut Self>"},
  };
  for (const Case& c : cases) {
    auto r = parse_fn_arg(lex_ids(c.text));
    ASSERT_TRUE(r.ok()) << c.text;
    ASSERT_EQ(r->kind, FnArgKind::Receiver) << c.text;
    EXPECT_EQ(r->receiver.reference, c.reference) << c.text;
    EXPECT_EQ(r->receiver.is_mut, c.is_mut) << c.text;
    EXPECT_EQ(r->receiver.lifetime ? r->receiver.lifetime->text() : "", c.lifetime) << c.text;
    EXPECT_EQ(r->receiver.ty ? str(*r->receiver.ty) : "", canon(c.ty)) << c.text;
  }
  // A path through `self::` is a pattern, not a receiver.
  auto p = parse_fn_arg(lex_ids("self::X: u8"));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->kind, FnArgKind::Typed);
}

// `ident` is expected only for PatKind::Ident and left empty in the other rows, where it isn't
// compared.
TEST(ParserSignatures, Patterns) {
  struct Case {
    const char* text;
    PatKind kind;
    const char* ident;
    bool by_ref, is_mut;
    const char* pat;
    const char* ty;
  };
  // A name bound with `@` remains an Ident pattern though `pat` covers the subpattern too. In
  // `a::B: a::B` the single `:` must be told from the two `::`. The attribute on `env` isn't part
  // of the pattern.
  const Case cases[] = {
      {"x: u32", PatKind::Ident, "x", false, false, "x", "u32"},
      {"mut x: u32", PatKind::Ident, "x", false, true, "mut x", "u32"},
      {"ref mut x: u32", PatKind::Ident, "x", true, true, "ref mut x", "u32"},
      {"r#type: u32", PatKind::Ident, "r#type", false, false, "r#type", "u32"},
      {"x @ Some(_): Option<u8>", PatKind::Ident, "x", false, false, "x @ Some(_)", "Option<u8>"},
      {"_: u32", PatKind::Wild, "", false, false, "_", "u32"},
      {"(a, b): (u32, u32)", PatKind::Other, "", false, false, "(a, b)", "(u32, u32)"},
      {"&x: &u8", PatKind::Other, "", false, false, "&x", "&u8"},
      {"Point { x, y }: Point", PatKind::Other, "", false, false, "Point { x, y }", "Point"},
      {"a::B: a::B", PatKind::Other, "", false, false, "a::B", "a::B"},
      {"<T as Tr>::C: u8", PatKind::Other, "", false, false, "<T as Tr>::C", "u8"},
      {"#[attr] env: &mut Env", PatKind::Ident, "env", false, false, "env", "&mut Env"},
  };
  for (const Case& c : cases) {
    auto r = parse_fn_arg(lex_ids(c.text));
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.errors()[0].message;
    ASSERT_EQ(r->kind, FnArgKind::Typed) << c.text;
    EXPECT_EQ(r->pat.kind, c.kind) << c.text;
    if (c.kind == PatKind::Ident) {
      EXPECT_EQ(r->pat.ident->text, c.ident) << c.text;
    }
    EXPECT_EQ(r->pat.by_ref, c.by_ref) << c.text;
    EXPECT_EQ(r->pat.is_mut, c.is_mut) << c.text;
    EXPECT_EQ(str(r->pat), canon(c.pat)) << c.text;
    EXPECT_EQ(str(r->ty), canon(c.ty)) << c.text;
  }
}

TEST(ParserItems, AttributeForms) {
  // What follows the path decides the form: nothing gives Path, delimited arguments give List, and
  // `=` gives NameValue, whose value may be a whole expression such as `1 + 2`. `unsafe(...)` is
  // read as a path named `unsafe` with arguments.
  auto r = parse_outer_attributes(
      lex_ids("#[inline] #[derive(Clone, Copy)] #[doc = \"x\"] #[a::b = 1 + 2] #[unsafe(no_mangle)]"));
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 5u);
  EXPECT_EQ((*r)[0].form, AttrForm::Path);
  EXPECT_EQ((*r)[1].form, AttrForm::List);
  EXPECT_EQ(str((*r)[1].args), canon("(Clone, Copy)"));
  EXPECT_EQ((*r)[2].form, AttrForm::NameValue);
  EXPECT_EQ(str((*r)[2].value), "\"x\"");
  EXPECT_EQ((*r)[2].path.get_ident()->text, "doc");
  EXPECT_EQ(str((*r)[3].path), canon("a::b"));
  EXPECT_EQ(str((*r)[3].value), canon("1 + 2"));
  EXPECT_EQ((*r)[4].path.get_ident()->text, "unsafe");
}

// ---- paths and expressions ----

TEST(ParserPaths, WholeStreamAsPath) {
  // The leading `::` is a flag of its own and doesn't add a segment.
  auto p = parse_path(lex_ids("::quorvan_sdk"));
  ASSERT_TRUE(p.ok());
  EXPECT_TRUE(p->leading_colon);
  EXPECT_EQ(p->segments.size(), 1u);
  auto c = parse_path(lex_ids("crate::a::B<u8>"));
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->segments.size(), 3u);
  // Works as a one-name segment because lex_ids has already joined `$` and `crate` into one
  // identifier.
  EXPECT_EQ(parse_path(lex_ids("$crate::x"))->segments[0].ident->text, "$crate");
}

TEST(ParserExprs, EndOfExpression) {
  // The result is the index of the tree after the expression, or the stream's size if nothing
  // follows, as for `1`. In `a < b, c > d` the `<` is a comparison, so the comma at index 3 ends
  // it; in `x as Foo<A, B>, y` the `<` opens arguments and the end is the comma at 8.
  const std::pair<const char*, std::size_t> cases[] = {
      {"a, b", 1},
      {"f(a, b), c", 2},
      {"foo::<A, B>(x); y", 9},
      {"x as Foo<A, B>, y", 8},
      {"|a, b| a + b, c", 8},
      {"|| 1, c", 3},
      {"<T as Tr>::C, d", 8},
      {"a < b, c > d", 3},
      {"|x| -> Foo<A, B> { x }, z", 12},
      {"1", 1},
  };
  for (const auto& [text, end] : cases) {
    auto r = parse_expr_end(lex_ids(text), 0);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(*r, end) << text;
  }
  // An expression can't be empty: a separator at the start position is an error, not an end index
  // of 0.
  auto empty = parse_expr_end(lex_ids(", x"), 0);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.errors()[0].message, "expected expression");
}

// ---- errors ----

struct ErrorCase {
  const char* text;
  const char* message;
  const char* at;  // text of the tree the error stands at
};

// Takes a function that returns Errors so that parsers with different result types can share one
// loop. A parse that succeeds gives an empty list and fails the size check; that assertion leaves
// this helper, so the remaining rows of the table are skipped while the calling test goes on.
void check_errors(const std::function<Errors(const TokenStream&)>& parse,
                  const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    TokenStream ts = lex_ids(c.text);
    Errors es = parse(ts);
    ASSERT_EQ(es.size(), 1u) << c.text;
    EXPECT_EQ(es[0].message, c.message) << c.text;
    EXPECT_EQ(text_at(ts, es[0].start), c.at) << c.text;
  }
}

// Drops the node type from a result, which is what check_errors needs; success becomes an empty
// list.
template <class T>
Errors errors_of(const Result<T>& r) {
  return r.ok() ? Errors{} : r.errors();
}

TEST(ParserErrors, ItemsReportTheFirstTreeTheyCannotTake) {
  // Where input runs out, the position depends on the place: at top level it is the last tree read
  // (`struct S` gives `S`), inside a group it is the group itself (`struct S { a }`), and for
  // empty input the call site. Otherwise the error stands at the first tree that doesn't fit.
  check_errors([](const TokenStream& ts) { return errors_of(parse_item(ts)); },
               {
                   {"", "unexpected end of input, expected `struct`, `enum`, `union`, `impl`, "
                        "`trait` or `fn`",
                    "<call site>"},
                   {"struct", "unexpected end of input, expected identifier", "struct"},
                   {"struct S", "unexpected end of input, expected `where`, `{`, `(` or `;`", "S"},
                   {"struct S; x", "unexpected token", "x"},
                   {"struct fn;", "expected identifier", "fn"},
                   {"struct S { a }", "unexpected end of input, expected `:`", "<group>"},
                   {"struct S { a: }", "unexpected end of input, expected type", "<group>"},
                   {"struct S { a: u8 b: u8 }", "expected `,`", "b"},
                   {"struct S(u8) x", "expected `;`", "x"},
                   {"struct S<T u8> {}", "expected `,` or `>`", "u8"},
                   {"enum E { A = }", "unexpected end of input, expected expression", "<group>"},
                   {"enum E { A = , B }", "expected expression", ","},
                   {"enum E { 1 }", "expected identifier", "1"},
                   {"enum E;", "expected `{`", ";"},
                   {"mod m {}", "expected `struct`, `enum`, `union`, `impl`, `trait` or `fn`",
                    "mod"},
                   {"#[a] #[b c] struct S;", "expected `=` or delimited arguments", "c"},
                   {"pub(crate) impl S {}",
                    "expected `struct`, `enum`, `union`, `impl`, `trait` or `fn`", "impl"},
                   {"impl S { fn }", "unexpected end of input, expected identifier", "<group>"},
                   {"impl S { fn f() }", "unexpected end of input, expected `{` or `;`",
                    "<group>"},
                   {"impl S { fn f(x) {} }", "unexpected end of input, expected `:`", "<group>"},
                   {"impl S { fn f(x: u8 y: u8) {} }", "expected `,`", "y"},
                   {"impl S { let x = 1; }", "expected impl item", "let"},
                   {"impl S { pub m!(); }", "expected impl item", "m"},
                   {"impl !S {}", "expected `for`", "<group>"},
                   {"impl <T as Tr>::A for S {}", "expected trait path", "<"},
                   {"impl S", "unexpected end of input, expected `{`", "S"},
                   {"trait T { struct X; }", "expected trait item", "struct"},
                   {"fn f(x: u8) -> {}", "expected type", "<group>"},
                   {"fn f(&'a) {}", "unexpected end of input, expected `:`", "<group>"},
               });
}

TEST(ParserErrors, TypesAndPaths) {
  // A trailing `::` isn't taken into the path because no segment follows it, so `a::` ends after
  // `a` and the first `:` is reported as left over.
  check_errors([](const TokenStream& ts) { return errors_of(parse_type(ts)); },
               {
                   {"", "unexpected end of input, expected type", "<call site>"},
                   {"Vec<", "unexpected end of input, expected type", "<"},
                   {"Vec<u8", "unexpected end of input, expected `,` or `>`", "u8"},
                   {"Vec<u8 u16>", "expected `,` or `>`", "u16"},
                   {"u8 u16", "unexpected token", "u16"},
                   {"[u8; ]", "unexpected end of input, expected expression", "<group>"},
                   {"[u8 u8]", "expected `;`", "u8"},
                   {"*u8", "expected `const` or `mut`", "u8"},
                   {"{ u8 }", "expected type", "<group>"},
                   {"fn(u8 u8)", "expected `,`", "u8"},
                   {"impl", "unexpected end of input, expected trait bound", "impl"},
                   {"dyn 1", "expected trait bound", "1"},
                   {"<T as Tr>", "unexpected end of input, expected `::`", ">"},
                   {"a::", "unexpected token", ":"},
                   {"(u8 u8)", "expected `,`", "u8"},
                   {"extern \"C\" fn(..., u8)", "expected `)`", "u8"},
               });
  check_errors([](const TokenStream& ts) { return errors_of(parse_path(ts)); },
               {
                   {"", "unexpected end of input, expected identifier", "<call site>"},
                   {"1", "expected identifier", "1"},
                   {"a b", "unexpected token", "b"},
               });
}

TEST(ParserErrors, EntryFormsNameTheirKeywords) {
  // Attributes and visibility are read before the keyword is tested, so in `pub struct S;` the
  // error stands at `struct` and not at `pub`.
  const std::vector<ErrorCase> cases = {{"enum E {}", "expected `struct`", "enum"}};
  check_errors([](const TokenStream& ts) { return errors_of(parse_struct(ts)); }, cases);
  check_errors([](const TokenStream& ts) { return errors_of(parse_enum(ts)); },
               {{"pub struct S;", "expected `enum`", "struct"}});
  check_errors([](const TokenStream& ts) { return errors_of(parse_union(ts)); },
               {{"struct S;", "expected `union`", "struct"}});
  check_errors([](const TokenStream& ts) { return errors_of(parse_impl(ts)); },
               {{"#[a] fn f() {}", "expected `impl`", "fn"}});
  check_errors([](const TokenStream& ts) { return errors_of(parse_item_impl_or_trait(ts)); },
               {{"#[a] pub struct S;", "expected `trait` or `impl`", "struct"},
                {"", "unexpected end of input, expected `trait` or `impl`", "<call site>"}});
}

// ---- depth ----

TokenStream nested(int depth, Delimiter d, TokenStream core) {
  // Wraps from the inside out: the innermost group has span 1000 and a depth of 0 returns the core
  // unchanged. The children are shared, so putting a one-tree stream into the next group doesn't
  // copy the levels below.
  TokenStream ts = std::move(core);
  for (int i = 0; i < depth; ++i) ts = TokenStream{make_group(d, ts, 1000 + i)};
  return ts;
}

// One level of nesting around `inner` that is a group, given span `id`.
using Wrap = TokenStream (*)(TokenStream inner, SpanId id);

// Joins the parts without renumbering, so parts lexed separately repeat the ids from 1 up. The
// trees that nest() needs to find again therefore get spans from 100000.
TokenStream cat(std::initializer_list<TokenStream> parts) {
  TokenStream out;
  for (const TokenStream& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A kind of nesting: a group around the inner level (`wrap`), or trees
// written before and after it (`open`, whose first `opener` punct or
// parenthesis group opens the level, and `close`).
struct NestingCase {
  const char* kind;
  const char* core;  // the innermost tokens
  Wrap wrap = nullptr;
  const char* open = "";
  char opener = 0;
  const char* close = "";
  const char* before = "";  // around the outermost level
  const char* after = "";
};

// `levels` levels of `c`'s core, inside `before` and `after`. The opening
// tree of level `i` (from the inside) has span 100000 + i.
TokenStream nest(const NestingCase& c, int levels) {
  TokenStream ts;
  if (c.wrap) {
    ts = lex_ids(c.core);
    for (int i = 0; i < levels; ++i) ts = c.wrap(std::move(ts), 100000 + static_cast<SpanId>(i));
  } else {
    const TokenStream open = lex_ids(c.open);
    const TokenStream close = lex_ids(c.close);
    // Opening trees are written from the outermost level down to level 0, which ends up next to
    // the core. Two levels of `Vec<` give `Vec<Vec<u8>>`, with span 100001 on the first `<` and
    // 100000 on the second.
    for (int i = levels - 1; i >= 0; --i) {
      std::size_t at = ts.size();
      ts.insert(ts.end(), open.begin(), open.end());
      // Searches just the copy added in this round and stops at its first match, so one tree per
      // level is marked. Parentheses arrive as a group and not as a punct, hence the separate test
      // for '('.
      for (std::size_t k = at; k < ts.size(); ++k) {
        if (c.opener == '(' ? ts[k].is_group(Delimiter::Parenthesis) : ts[k].is_punct(c.opener)) {
          ts[k].span = 100000 + static_cast<SpanId>(i);
          break;
        }
      }
    }
    toolkit::append(ts, lex_ids(c.core));
    for (int i = 0; i < levels; ++i) ts.insert(ts.end(), close.begin(), close.end());
  }
  // `before` and `after` are written once, around the finished nesting, and so add no tree to the
  // repeated part.
  return cat({lex_ids(c.before), ts, lex_ids(c.after)});
}

const std::vector<NestingCase>& nesting_cases() {
  // Wrap is a plain function pointer and accepts only lambdas without captures, so the delimiter
  // can't be captured; one of two fixed lambdas is chosen instead. A delimiter other than
  // Parenthesis gives the invisible one.
  auto group = [](Delimiter d) {
    return d == Delimiter::Parenthesis ? Wrap([](TokenStream in, SpanId id) {
      return TokenStream{make_group(Delimiter::Parenthesis, std::move(in), id)};
    })
                                       : Wrap([](TokenStream in, SpanId id) {
                                           return TokenStream{
                                               make_group(Delimiter::None, std::move(in), id)};
                                         });
  };
  static const std::vector<NestingCase> cases = {
      {"generic type", "u8", nullptr, "Vec<", '<', ">"},
      {"tuple", "u8",
       [](TokenStream in, SpanId id) {
         // The comma makes each level a tuple of one element; without it this would repeat the
         // parenthesised type case.
         in.push_back(make_punct(','));
         return TokenStream{make_group(Delimiter::Parenthesis, std::move(in), id)};
       }},
      {"parenthesised type", "u8", group(Delimiter::Parenthesis)},
      {"invisible group", "u8", group(Delimiter::None)},
      {"reference", "u8", nullptr, "&'a mut", '&'},
      {"pointer", "u8", nullptr, "*const", '*'},
      {"array element", "u8",
       [](TokenStream in, SpanId id) {
         return TokenStream{make_group(Delimiter::Bracket, cat({in, lex_ids("; 4")}), id)};
       }},
      {"array length", "u8",
       [](TokenStream in, SpanId id) {
         // A type within a length expression: `0 as` is followed by the next level, so two levels
         // read `[u8; 0 as [u8; 0 as u8]]`.
         return TokenStream{make_group(Delimiter::Bracket, cat({lex_ids("u8; 0 as"), in}), id)};
       }},
      // `fn() -> fn() -> u8`: the level past the bound is the parameters'
      // group of the function type after the last `->` within it.
      {"return type", "u8", nullptr, "fn() ->", '('},
      {"qualified path", "u8", nullptr, "<", '<', "as T>::A"},
      {"parenthesised bound", "A", group(Delimiter::Parenthesis), "", 0, "", "dyn"},
      {"bound", "A", nullptr, "B<X:", '<', ">", "impl"},
      {"impl trait type", "u8", nullptr, "impl B<", '<', ">"},
      // `A<B<B<u8> = u8> = u8>`: the associated type's own arguments.
      {"GAT argument", "u8", nullptr, "B<", '<', "> = u8", "dyn A<", ">"},
  };
  return cases;
}

// Parses `ts` as a type, a struct's field and a function's parameter: the
// item's own groups are no levels.
std::vector<Result<bool>> parse_in_contexts(const TokenStream& ts) {
  // In both carriers the type's place is index 2 of the group at index 2: `f`, `:`, `X` in the
  // struct and `x`, `:`, `X` in the parameter list. That one tree is exchanged for all of `ts`,
  // and the rebuilt group keeps its span.
  auto field = lex_ids("struct S { f: X }");
  TokenStream body = field[2].stream();
  body.erase(body.begin() + 2);
  body.insert(body.begin() + 2, ts.begin(), ts.end());
  field[2] = make_group(Delimiter::Brace, body, field[2].span);
  auto param = lex_ids("fn f(x: X) {}");
  TokenStream params = param[2].stream();
  params.erase(params.begin() + 2);
  params.insert(params.begin() + 2, ts.begin(), ts.end());
  param[2] = make_group(Delimiter::Parenthesis, params, param[2].span);
  // Reduces results of different node types to Result<bool> so that they fit in one vector,
  // passing the errors on unchanged.
  auto ok = [](const auto& r) -> Result<bool> {
    if (r.ok()) return true;
    return r.errors();
  };
  return {ok(parse_type(ts)), ok(parse_item(field)), ok(parse_item(param))};
}

TEST(ParserDepth, AThousandLevelsOfEachKindParseAndOneMoreIsAnError) {
  for (const NestingCase& c : nesting_cases()) {
    // The GAT case's outermost level is written in `before`.
    int extra = std::string_view(c.before).find('<') != std::string_view::npos ? 1 : 0;
    // Exactly at the bound, counting the level that `before` may open; the loop after this one
    // adds a single level, so the two together fix the limit on both sides.
    for (const Result<bool>& r : parse_in_contexts(nest(c, kMaxNestingDepth - extra))) {
      EXPECT_TRUE(r.ok()) << c.kind << ": " << r.errors()[0].message;
    }
    for (const Result<bool>& r : parse_in_contexts(nest(c, kMaxNestingDepth + 1 - extra))) {
      ASSERT_FALSE(r.ok()) << c.kind;
      ASSERT_EQ(r.errors().size(), 1u) << c.kind;
      EXPECT_EQ(r.errors()[0].message, kNestingTooDeep) << c.kind;
      // At the opening tree of the level past the bound: the innermost one.
      EXPECT_EQ(r.errors()[0].start, 100000u) << c.kind;
    }
    // Far past the bound: still the error, not a crash.
    EXPECT_FALSE(parse_type(nest(c, 5000)).ok()) << c.kind;
  }
}

TEST(ParserDepth, TreesTheParserDoesNotReadPassAtAnyDepth) {
  TokenStream deep = nested(5000, Delimiter::Parenthesis, lex_ids("1"));
  auto with = [&](std::string_view text) {
    // `text` with its `X` (inside one group) replaced by the deep tree.
    TokenStream ts = lex_ids(text);
    for (TokenTree& t : ts) {
      if (!t.is_group()) continue;
      TokenStream inner = t.stream();
      for (TokenTree& x : inner)
        if (x.is_ident("X")) x = deep[0];
      t = make_group(t.delimiter, inner, t.span);
    }
    return ts;
  };
  // Attribute arguments, function bodies, array lengths and discriminants
  // are kept as trees.
  for (const char* text : {"#[a(X)] struct S;", "fn f() { X }", "impl S { fn f() { X } }",
                           "enum E { A = X }", "struct S([u8; X]);"}) {
    auto r = parse_item(with(text));
    EXPECT_TRUE(r.ok()) << text << ": " << r.errors()[0].message;
  }
  // An attribute handed over as invisible groups (`#[$m]`) is read through
  // them: a level each.
  for (int levels : {kMaxNestingDepth, kMaxNestingDepth + 1}) {
    TokenStream meta = nested(levels, Delimiter::None, lex_ids("inline"));
    TokenStream item = lex_ids("#[M] struct S;");
    // Index 1 of `#[M] struct S;` is the bracket group after the `#`; its content is replaced
    // while its span stays.
    item[1] = make_group(Delimiter::Bracket, meta, item[1].span);
    auto r = parse_item(item);
    EXPECT_EQ(r.ok(), levels == kMaxNestingDepth);
    if (!r.ok()) {
      EXPECT_EQ(r.errors()[0].message, kNestingTooDeep);
    }
  }
}

// Fragments of macro_rules expansions arrive as invisible groups: `$m:meta`
// inside `#[...]`, `$n:literal` as a const argument, `$p:pat` as a parameter.
TEST(ParserItems, MacroFragmentsInsideItems) {
  auto none = [](std::string_view text, SpanId id) {
    return make_group(Delimiter::None, lex_ids(text), id);
  };
  TokenStream attr = lex_ids("#[M] struct S;");
  // The bracket holds a single invisible group, as an expanded fragment does, and the form and
  // path of the attribute have to be read from inside it.
  TokenStream bracket{none("derive(Clone)", 200)};
  attr[1] = make_group(Delimiter::Bracket, bracket, 201);
  auto a = parse_struct(attr);
  ASSERT_TRUE(a.ok()) << a.errors()[0].message;
  EXPECT_EQ(a->attrs[0].form, AttrForm::List);
  EXPECT_EQ(a->attrs[0].path.get_ident()->text, "derive");

  TokenStream ty = lex_ids("BytesN<N>");
  // The same position is filled twice. The content of the group decides how the argument is read:
  // `32` makes it a const, `u8` a type.
  ty[2] = none("32", 202);
  auto t = parse_type(ty);
  ASSERT_TRUE(t.ok()) << t.errors()[0].message;
  EXPECT_EQ(t->path.segments[0].angle.args[0].kind, GenericArgKind::Const);
  ty[2] = none("u8", 203);
  EXPECT_EQ(parse_type(ty)->path.segments[0].angle.args[0].kind, GenericArgKind::Type);

  for (const char* pat : {"mut x", "_", "(a, b)"}) {
    TokenStream arg = lex_ids("P: u32");
    arg[0] = none(pat, 204);
    auto f = parse_fn_arg(arg);
    ASSERT_TRUE(f.ok()) << pat << ": " << f.errors()[0].message;
    // The pattern begins at the group and not at the first tree inside it, while its kind is taken
    // from what the group holds.
    EXPECT_EQ(f->pat.first(), 204u);
    // `pat` is a const char*, so it is made a std::string first; == on the pointers would compare
    // addresses.
    EXPECT_EQ(f->pat.kind, std::string(pat) == "mut x" ? PatKind::Ident
                           : std::string(pat) == "_"   ? PatKind::Wild
                                                       : PatKind::Other)
        << pat;
  }
}

// An `$item` fragment: the whole item inside one invisible group.
TEST(ParserItems, ItemInsideInvisibleGroup) {
  TokenStream inner = lex_ids("pub struct S { a: u8 }");
  TokenStream ts{make_group(Delimiter::None, inner, 77)};
  auto r = parse_type_item(ts);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->ident->text, "S");
  // The name is read through the group, but the node keeps the group as its outermost tree and
  // prints it back.
  EXPECT_TRUE(same_trees(to_tokens(*r), ts));
}

// Nodes copied out of a result keep their trees after the result and the
// input are gone, from either entry form; ranges of different inputs assign
// over each other (and themselves) without losing either input.
TEST(ParserItems, NodesKeepTheirInputAlive) {
  Type inner;
  {
    auto r = parse_type(lex_ids("Vec<(u8, Option<u16>)>"));
    ASSERT_TRUE(r.ok());
    // Copies the second tuple element, `Option<u16>`. The input was a temporary and the result
    // ends with this block, so after it the copy alone has to hold the trees.
    inner = r->path.segments[0].angle.args[0].type->elems[1];
  }
  EXPECT_EQ(str(inner), canon("Option<u16>"));

  // The other entry form takes the stream as a shared pointer. The test drops its own reference
  // right after parsing, so what the nodes hold is then the only thing that keeps the stream
  // alive.
  auto shared = std::make_shared<const TokenStream>(lex_ids("impl T for S { fn f(x: [u8; 4]) {} }"));
  ItemImpl im;
  {
    auto r = parse_impl(shared);
    shared.reset();
    ASSERT_TRUE(r.ok());
    im = *r;
  }
  // The argument is copied out and the impl overwritten with an empty one, leaving one small node
  // deep within the input to keep all of it.
  const FnArg arg = im.items.at(0).sig.inputs.at(0);
  im = ItemImpl{};
  EXPECT_EQ(str(arg.ty), canon("[u8; 4]"));

  // The two ranges belong to different inputs and trade places: `a` goes from `Option<u16>` to
  // `u8` and `b` the other way. Each assignment has to carry over the hold on the new input along
  // with the range.
  TokenRange a = inner.tokens;
  TokenRange b = arg.ty.elem().tokens;
  a = b;
  b = inner.tokens;
  inner = Type{};
  // Assigns `a` to itself through a reference. An assignment that let go of its old input before
  // taking the new one could lose the trees here.
  const TokenRange& same = a;
  a = same;
  EXPECT_EQ(str(a), "u8");
  EXPECT_EQ(str(b), canon("Option<u16>"));
}

}  // namespace
}  // namespace quorvan::toolkit
