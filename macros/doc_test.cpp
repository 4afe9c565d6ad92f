#include "macros/doc.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/lexer.hpp"
#include "toolkit/token.hpp"
#include "toolkit/parser.hpp"

namespace quorvan::macros {
namespace {

// The documentation of the outer attributes written in `text`.
std::string docs(std::string_view text) {
  auto ts = toolkit::lex(text);
  EXPECT_TRUE(ts.ok()) << text;
  if (!ts.ok()) return "<lex error>";
  auto attrs = toolkit::parse_outer_attributes(*ts);
  EXPECT_TRUE(attrs.ok()) << text;
  if (!attrs.ok()) return "<parse error>";
  return std::string(docs_from_attrs(*attrs).as_ref());
}

TEST(DocsFromAttrs, KeepsTrimsAndJoinsDocValues) {
  struct Case {
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"#[inline] #[allow(dead_code)]", ""},
      {"/// Hello", "Hello"},
      {"/// Hello\n///\n/// World   \n", "Hello\n\nWorld"},
      {"#[doc = \"a\"] #[doc = \"\"] #[doc = \"\"] #[doc = \"b\"]", "a\n\n\nb"},
      // Escapes resolved; inner white space kept.
      {"#[doc = \"  say \\\"hi\\\"\\tnow\\n\"]", "say \"hi\"\tnow"},
      {"#[doc = r#\" raw \\n \"#]", "raw \\n"},
      // Unicode white space at the ends goes (no-break and ideographic
      // spaces, line separator); U+200B is no white space and stays.
      {"#[doc = \"\u00a0\u3000text\u2028\"]", "text"},
      {"#[doc = \"\u200btext\"]", "\u200btext"},
      {"/** block */", "block"},
      // Other attributes and other forms of `doc` add nothing, not even a line.
      {"/// one\n#[doc(hidden)]\n#[doc = include_str!(\"x.md\")]\n#[doc = concat!(\"a\", \"b\")]\n"
       "#[doc = 3]\n#[serde::doc = \"no\"]\n#[docs = \"no\"]\n#[cfg(test)]\n/// two",
       "one\ntwo"},
  };
  for (const Case& c : cases) EXPECT_EQ(docs(c.text), c.want) << c.text;
}

// `#[doc = V]` where V is `value` inside `levels` invisible groups, as a
// `literal` or `expr` fragment of a declarative macro arrives.
toolkit::TokenStream doc_in_groups(const toolkit::TokenStream& value, int levels) {
  using toolkit::Delimiter;
  toolkit::TokenStream v = value;
  for (int i = 0; i < levels; ++i) v = {toolkit::make_group(Delimiter::None, std::move(v))};
  toolkit::TokenStream inner{toolkit::make_ident("doc"), toolkit::make_punct('=')};
  inner.insert(inner.end(), v.begin(), v.end());
  return {toolkit::make_punct('#'), toolkit::make_group(Delimiter::Bracket, std::move(inner))};
}

TEST(DocsFromAttrs, LooksThroughInvisibleGroupsAroundTheValue) {
  struct Case {
    std::string value;  // the tokens inside the groups
    int levels;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"\" say \\\"hi\\\" \"", 1, "say \"hi\""},
      {"r\"raw\"", 1, "raw"},
      // A fragment passed on through a second macro: two groups.
      {"\"twice\"", 2, "twice"},
      // What is in the group is no lone string literal: nothing.
      {"concat!(\"a\")", 1, ""},
      {"3", 1, ""},
      {"\"a\" \"b\"", 1, ""},
  };
  for (const Case& c : cases) {
    auto value = toolkit::lex(c.value);
    ASSERT_TRUE(value.ok()) << c.value;
    toolkit::TokenStream ts = doc_in_groups(*value, c.levels);
    // A plain doc line after it keeps its place.
    auto tail = toolkit::lex("/// after");
    ASSERT_TRUE(tail.ok());
    ts.insert(ts.end(), tail->begin(), tail->end());
    auto attrs = toolkit::parse_outer_attributes(ts);
    ASSERT_TRUE(attrs.ok()) << c.value;
    const std::string want = c.want.empty() ? "after" : c.want + "\nafter";
    EXPECT_EQ(std::string(docs_from_attrs(*attrs).as_ref()), want) << c.value;
  }
}

TEST(DocsFromAttrs, CutsTheJoinedBytesAt1024) {
  const std::string a1024(1024, 'a');
  EXPECT_EQ(docs("#[doc = \"" + a1024 + "\"]"), a1024);
  EXPECT_EQ(docs("#[doc = \"" + a1024 + "b\"]"), a1024);
  // The line feeds count: 512 + 1 + 512 bytes lose the last letter.
  const std::string a512(512, 'a');
  EXPECT_EQ(docs("/// " + a512 + "\n/// " + a512), a512 + "\n" + std::string(511, 'a'));
  // A two-byte character at bytes 1024 and 1025 keeps only its first byte.
  const std::string cut = docs("#[doc = \"" + std::string(1023, 'a') + "\u00e9\"]");
  ASSERT_EQ(cut.size(), 1024u);
  EXPECT_EQ(cut.substr(0, 1023), std::string(1023, 'a'));
  EXPECT_EQ(static_cast<unsigned char>(cut.back()), 0xC3);
}

}  // namespace
}  // namespace quorvan::macros
