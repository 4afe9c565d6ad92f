/*
 * Checks the argument reader from raw text to filled record: splitting, key suggestions, value
 * kinds, the typed readers and read_attr_args. Text goes through tokens() and split_attr_args, and
 * the resulting items go to a reader whose value or message is compared. Where a span is checked,
 * the test keeps the lexed stream and looks the expected span up in that same stream with span_of.
 * Messages are compared whole, so a change of wording in the reader has to be made here as well.
 */
#include "toolkit/attr_args.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/lexer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::toolkit {
namespace {

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

// The span of the `nth` token (preorder) whose text is `text`.
SpanId span_of(const TokenStream& ts, std::string_view text, int nth = 0) {
  // No match leaves the call site, so `text` has to be spelled as the token is, with the quotes
  // included for a string literal.
  SpanId found = kCallSite;
  // Held in a std::function because the lambda calls itself by name to enter nested groups.
  std::function<bool(const TokenStream&)> walk = [&](const TokenStream& s) {
    for (const TokenTree& t : s) {
      // `nth--` runs only after the text has matched, so it counts matches and not tokens. With
      // nth 1 on `a,, b`, the first `,` lowers it to 0 and the second `,` is taken.
      if (!t.is_group() && t.text == text && nth-- == 0) {
        found = t.span;
        return true;
      }
      if (t.is_group() && walk(t.stream())) return true;
    }
    return false;
  };
  walk(ts);
  return found;
}

std::vector<ArgItem> split(std::string_view text) {
  auto r = split_attr_args(tokens(text));
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.errors()[0].message);
  // A failed split is recorded above but does not stop the test; the empty list then trips the
  // size check of the caller.
  return r.ok() ? *r : std::vector<ArgItem>{};
}

TEST(SplitAttrArgs, ItemForms) {
  struct Case {
    const char* text;
    std::vector<std::pair<ArgForm, std::string>> items;
  };
  // A trailing comma adds no item, a leading `::` stays in the key, and `true` counts as a Literal
  // with an empty key rather than as a Word.
  const Case cases[] = {
      {"", {}},
      {"export", {{ArgForm::Word, "export"}}},
      {"key = \"a\", val = \"b\",", {{ArgForm::NameValue, "key"}, {ArgForm::NameValue, "val"}}},
      {"a(b, c = 1), d", {{ArgForm::List, "a"}, {ArgForm::Word, "d"}}},
      {"\"lit\", true", {{ArgForm::Literal, ""}, {ArgForm::Literal, ""}}},
      {"::a::b = 1", {{ArgForm::NameValue, "::a::b"}}},
      // Commas inside generic arguments of a path value do not end the item.
      {"p = a::b::<C, D>, q", {{ArgForm::NameValue, "p"}, {ArgForm::Word, "q"}}},
      {"p = |x| x, q", {{ArgForm::NameValue, "p"}, {ArgForm::Word, "q"}}},
      {"crate = \"x\"", {{ArgForm::NameValue, "crate"}}},
  };
  for (const Case& c : cases) {
    auto items = split(c.text);
    // Fatal on purpose: the loop below indexes c.items by the position in `items`, which needs
    // equal lengths.
    ASSERT_EQ(items.size(), c.items.size()) << c.text;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].form, c.items[i].first) << c.text << " #" << i;
      EXPECT_EQ(items[i].key, c.items[i].second) << c.text << " #" << i;
    }
  }
}

TEST(SplitAttrArgs, ItemTokensAndValue) {
  auto ts = tokens("a = x + 1, b(c)");
  auto r = split_attr_args(ts);
  ASSERT_TRUE(r.ok());
  const auto& items = *r;
  ASSERT_EQ(items.size(), 2u);
  // `a = x + 1` is the five tokens `a`, `=`, `x`, `+`, `1`, and its value is the last three. The
  // separating comma belongs to neither item.
  EXPECT_EQ(items[0].tokens.size(), 5u);
  EXPECT_EQ(items[0].value.size(), 3u);
  EXPECT_EQ(items[0].value.front().span, span_of(ts, "x"));
  // A List's value is the group itself as a single token, not the tokens inside it.
  ASSERT_EQ(items[1].value.size(), 1u);
  EXPECT_TRUE(items[1].value[0].is_group(Delimiter::Parenthesis));
}

TEST(SplitAttrArgs, MalformedListsFailAtTheFirstBadToken) {
  struct Case {
    const char* text;
    const char* message;
    const char* at;  // token text, or null for the call site
    int nth;
  };
  // In the rows where input ends early, `at` names the last token written: `=` for `a = ` and the
  // second `:` for `a::`.
  const Case cases[] = {
      {"a b", "expected `=`, `(` or `,`, found `b`", "b", 0},
      // The parser's own words where a value is missing.
      {"a = ", "unexpected end of input, expected expression", "=", 0},
      {"a = , b", "expected expression", ",", 0},
      {"a = \"x\" b = 1", "expected `,`, found `b`", "b", 0},
      {"a = x y", "expected `,`, found `y`", "y", 0},
      {", a", "expected identifier or literal, found `,`", ",", 0},
      {"a,, b", "expected identifier or literal, found `,`", ",", 1},
      {"a(b) c", "expected `,`, found `c`", "c", 0},
      {"\"x\" = 1", "expected `,`, found `=`", "=", 0},
      {"a::", "unexpected end of input, expected identifier", ":", 1},
      {"a::1 = 2", "expected identifier, found `1`", "1", 0},
      {"#[x]", "expected identifier or literal, found `#`", "#", 0},
      {"a[1]", "expected `=`, `(` or `,`, found `[`", nullptr, -1},
  };
  for (const Case& c : cases) {
    auto ts = tokens(c.text);
    auto r = split_attr_args(ts);
    ASSERT_FALSE(r.ok()) << c.text;
    ASSERT_EQ(r.errors().size(), 1u) << c.text;
    EXPECT_EQ(r.errors()[0].message, c.message) << c.text;
    // A negative nth leaves the span unchecked. The `[` row needs this because span_of compares
    // the text of non-group tokens only, and the bracket belongs to a group.
    if (c.nth >= 0) {
      SpanId want = c.at ? span_of(ts, c.at, c.nth) : kCallSite;
      EXPECT_EQ(r.errors()[0].start, want) << c.text;
    }
  }
}

TEST(JaroWinkler, KnownValues) {
  // Six matches with one transposition give (1 + 1 + 5/6) / 3 = 0.9444; the shared prefix `MAR`
  // then adds 3 * 0.1 * 0.0556, making 0.9611.
  EXPECT_NEAR(jaro_winkler("MARTHA", "MARHTA"), 0.9611, 1e-4);
  EXPECT_NEAR(jaro_winkler("DIXON", "DICKSONX"), 0.8133, 1e-4);
  // Pins the prefix limit of four characters. The plain Jaro score is (1 + 5/10 + 1) / 3 = 0.8333,
  // and four prefix steps raise it to 0.9; counting all five shared letters would give 0.9167.
  EXPECT_NEAR(jaro_winkler("crate", "crate_path"), 0.9, 1e-9);
  EXPECT_DOUBLE_EQ(jaro_winkler("name", "name"), 1.0);
  EXPECT_DOUBLE_EQ(jaro_winkler("abc", "xyz"), 0.0);
  EXPECT_DOUBLE_EQ(jaro_winkler("", "abc"), 0.0);
  // Characters, not bytes: one differing two-byte letter is one mismatch.
  EXPECT_DOUBLE_EQ(jaro_winkler("é", "é"), 1.0);
  // Both pairs match two characters of three and score 0.8. Counted in bytes, the first text would
  // have length four and the score would drop to 0.75.
  EXPECT_NEAR(jaro_winkler("kéy", "key"), jaro_winkler("kay", "key"), 1e-12);
}

TEST(UnknownKeyMessage, SuggestsTheClosestKeyAboveTheThreshold) {
  // Scores 0.9, so the threshold has to lie below that; the `abxyz` case further down scores 0.68
  // and has to stay under it.
  EXPECT_EQ(unknown_key_message("crate", {"crate_path"}),
            "Unknown field: `crate`. Did you mean `crate_path`?");
  // `name` scores 0.925 although it is neither the first nor the last key, so the whole list has
  // to be searched.
  EXPECT_EQ(unknown_key_message("nme", {"crate_path", "name", "impl_only"}),
            "Unknown field: `nme`. Did you mean `name`?");
  EXPECT_EQ(unknown_key_message("zzz", {"key", "val"}), "Unknown field: `zzz`");
  // Similar, but not similar enough.
  EXPECT_EQ(unknown_key_message("abcde", {"abxyz"}), "Unknown field: `abcde`");
  // Equal similarity: the earlier key wins.
  EXPECT_EQ(unknown_key_message("abcdx", {"abcdy", "abcdz"}),
            "Unknown field: `abcdx`. Did you mean `abcdy`?");
  // Both keys score 0.92 against `abcdx`, so swapping their order swaps the suggestion.
  EXPECT_EQ(unknown_key_message("abcdx", {"abcdz", "abcdy"}),
            "Unknown field: `abcdx`. Did you mean `abcdz`?");
}

TEST(ValueKind, NamesLiteralAndExpressionKinds) {
  // The kind follows the outermost form of the value: `-1` is `unary` and not `int`, and `a::<T>`
  // is still a `path`. Some names are coarse, such as `expression` for `x.y` and `paren` for `(1,
  // 2)`, and they are pinned because they appear in error texts.
  const std::pair<const char*, const char*> cases[] = {
      {"\"s\"", "str"},         {"r#\"s\"#", "str"},  {"b\"x\"", "byte string"},
      {"br\"x\"", "byte string"}, {"'c'", "char"},     {"b'c'", "byte"},
      {"1", "int"},             {"1u8", "int"},       {"1.5", "float"},
      {"true", "bool"},         {"a", "path"},        {"::a::b", "path"},
      {"a::<T>", "path"},       {"f(1)", "call"},     {"[1, 2]", "array"},
      {"(1, 2)", "paren"},      {"()", "tuple"},      {"{ 1 }", "block"},
      {"-1", "unary"},          {"1 + 2", "binary"},  {"m!(x)", "macro"},
      {"&x", "reference"},      {"|x| x", "closure"}, {"if a { 1 } else { 2 }", "if"},
      {"x.y", "expression"},     {"crate::a", "path"}, {"self", "path"},
      {"Self::A", "path"},
      // Keywords other than `crate`, `self`, `super` and `Self` make no path.
      {"if", "if"},             {"async", "async"},   {"a::if", "expression"},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(value_kind(tokens(text)), kind) << text;
  // Read through the invisible group of a forwarded fragment.
  TokenStream wrapped{make_group(Delimiter::None, {make_group(Delimiter::None, tokens("1"))})};
  // Two nested invisible groups surround the `1`, so looking through a single level would not
  // reach the literal.
  EXPECT_EQ(value_kind(wrapped), "int");
}

// Reads one `key ...` item with `read` and returns the value or the message.
template <class Read>
auto read_one(std::string_view text, Read read) {
  auto items = split(text);
  EXPECT_EQ(items.size(), 1u) << text;
  // The size check above cannot end a function that returns a value, so at() is used: on an empty
  // list it throws instead of reading out of bounds.
  return read(items.at(0));
}

TEST(TypedReaders, Bool) {
  // `\x74` is an escaped `t`, so the string is compared after its escapes are decoded; raw strings
  // are taken as well.
  const std::pair<const char*, bool> good[] = {
      {"k", true},          {"k = true", true},      {"k = false", false},
      {"k = \"true\"", true}, {"k = \"false\"", false}, {"k = \"\\x74rue\"", true},
      {"k = r\"false\"", false},
  };
  for (const auto& [text, want] : good) {
    auto r = read_one(text, read_bool_arg);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(*r, want) << text;
  }
  // The form is judged before the text: a bare `yes` fails as a `path`, while the quoted one fails
  // as an unknown literal value. Matching is exact in case, so `True` is refused.
  const std::pair<const char*, const char*> bad[] = {
      {"k = \"yes\"", "Unknown literal value `yes`"},
      // The value is shown after escapes.
      {"k = \"ye\\x73\"", "Unknown literal value `yes`"},
      {"k = \"True\"", "Unknown literal value `True`"},
      {"k = 1", "Unexpected type `int`"},
      {"k = yes", "Unexpected type `path`"},
      {"k(true)", "Unexpected meta-item format `list`"},
  };
  for (const auto& [text, message] : bad) {
    auto r = read_one(text, read_bool_arg);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.errors()[0].message, message) << text;
  }
}

TEST(TypedReaders, String) {
  auto r = read_one("k = \"a\\tb\"", read_string_arg);
  ASSERT_TRUE(r.ok());
  // The reader is given a backslash and a `t`, and has to return one real tab character.
  EXPECT_EQ(*r, "a\tb");
  r = read_one("k = r#\"a\"b\"#", read_string_arg);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "a\"b");
  // The first two rows fail on the item's form, before there is a value whose type could be named.
  const std::pair<const char*, const char*> bad[] = {
      {"k", "Unexpected meta-item format `word`"},
      {"k(\"a\")", "Unexpected meta-item format `list`"},
      {"k = true", "Unexpected type `bool`"},
      {"k = b\"a\"", "Unexpected type `byte string`"},
      {"k = 'a'", "Unexpected type `char`"},
      {"k = a::b", "Unexpected type `path`"},
  };
  for (const auto& [text, message] : bad) {
    auto r = read_one(text, read_string_arg);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.errors()[0].message, message) << text;
  }
}

TEST(TypedReaders, ErrorsSitAtTheValueOrTheItem) {
  auto ts = tokens("k = a + b");
  auto items = split_attr_args(ts);
  ASSERT_TRUE(items.ok());
  auto r = read_string_arg((*items)[0]);
  ASSERT_FALSE(r.ok());
  // For `key = value` the error covers the value alone, from its first token to its last, leaving
  // out `k` and `=`.
  EXPECT_EQ(r.errors()[0].start, span_of(ts, "a"));
  EXPECT_EQ(r.errors()[0].end, span_of(ts, "b"));

  ts = tokens("k(1)");
  items = split_attr_args(ts);
  r = read_string_arg((*items)[0]);
  ASSERT_FALSE(r.ok());
  // A list item has no value after `=` to point at, so the error runs over the whole item, from
  // the key to the group.
  EXPECT_EQ(r.errors()[0].start, span_of(ts, "k"));
  EXPECT_EQ(r.errors()[0].end, ts[1].span);  // the group

  ts = tokens("k = \"abc\"");
  items = split_attr_args(ts);
  auto s = read_spanned_string_arg((*items)[0]);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->value, "abc");
  EXPECT_EQ(s->start, span_of(ts, "\"abc\""));
  // One literal is one token, so both ends of the span are the same.
  EXPECT_EQ(s->end, s->start);
}

TEST(TypedReaders, ForwardedFragmentIsReadThroughItsGroup) {
  TokenStream args = tokens("k =");
  // Stands for a macro fragment passed on inside a group without visible delimiters; its own id
  // differs from that of the literal within.
  args.push_back(make_group(Delimiter::None, tokens("\"v\""), 77));
  auto items = split_attr_args(args);
  ASSERT_TRUE(items.ok());
  auto r = read_string_arg((*items)[0]);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "v");

  // A nesting of invisible groups past the bound is an error, not a crash.
  TokenStream deep = tokens("\"v\"");
  // The `<=` makes 1001 groups, one more than the bound of 1000.
  for (int i = 0; i <= kMaxNestingDepth; ++i) deep = {make_group(Delimiter::None, deep, 5)};
  args = tokens("k =");
  append(args, deep);
  items = split_attr_args(args);
  // Splitting accepts the deep value; the bound is reported only once a reader looks through the
  // groups.
  ASSERT_TRUE(items.ok());
  r = read_string_arg((*items)[0]);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors()[0].message, kNestingTooDeep);
}

// A two-field record, `a` (string, required) then `b` (bool).
struct Probe {
  // Optional members tell a field that was never stored from one read as an empty string or false.
  std::optional<std::string> a;
  std::optional<bool> b;
};

Errors read_probe(std::string_view text, Probe& p) {
  auto items = split(text);
  // The readers capture `p` by reference and are used only within this call. Each stores its value
  // only on success, so a failed item leaves its member unset.
  std::vector<ArgField> fields{
      {"a", true,
       [&](const ArgItem& item) -> Errors {
         auto r = read_string_arg(item);
         if (!r) return r.errors();
         p.a = *r;
         return {};
       }},
      {"b", false,
       [&](const ArgItem& item) -> Errors {
         auto r = read_bool_arg(item);
         if (!r) return r.errors();
         p.b = *r;
         return {};
       }},
  };
  return read_attr_args(items, fields);
}

std::vector<std::string> messages(const Errors& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.message);
  return out;
}

TEST(ReadAttrArgs, GathersEveryProblemInOrder) {
  Probe p;
  // The failed `b = 1` still marks `b` as seen, which makes the later `b` a duplicate. `a::x` is
  // compared as a whole key, so it does not satisfy `a`, and the missing field comes last.
  auto errors = read_probe("b = 1, \"x\", c, b, a::x = 2", p);
  EXPECT_EQ(messages(errors), (std::vector<std::string>{
                                  "Unexpected type `int`",
                                  "Unexpected meta-item format `literal`",
                                  "Unknown field: `c`",
                                  "Duplicate field `b`",
                                  "Unknown field: `a::x`",
                                  "Missing field `a`",
                              }));
  // A key that was never written has no tokens to underline.
  EXPECT_EQ(errors.back().start, kCallSite);
}

TEST(ReadAttrArgs, FirstValueOfADuplicateStands) {
  Probe p;
  auto ts = tokens("a = \"one\", a = 2");
  auto items = split_attr_args(ts);
  ASSERT_TRUE(items.ok());
  std::vector<ArgField> fields{{"a", true, [&](const ArgItem& item) -> Errors {
                                  auto r = read_string_arg(item);
                                  if (!r) return r.errors();
                                  p.a = *r;
                                  return {};
                                }}};
  auto errors = read_attr_args(*items, fields);
  // `a = 2` would also be a type error for a string field; the single error shows that a
  // duplicate's value is not handed to the reader.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "Duplicate field `a`");
  // The whole second item: from its key to its value.
  EXPECT_EQ(errors[0].start, span_of(ts, "a", 1));
  EXPECT_EQ(errors[0].end, span_of(ts, "2"));
  EXPECT_EQ(p.a, "one");
}

TEST(ReadAttrArgs, CleanListReadsEveryField) {
  Probe p;
  // Items are matched to fields by key, so `b` may come before `a`.
  EXPECT_TRUE(read_probe("b, a = \"x\",", p).empty());
  EXPECT_EQ(p.a, "x");
  EXPECT_EQ(p.b, true);
}

}  // namespace
}  // namespace quorvan::toolkit
