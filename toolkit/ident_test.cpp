/*
 * Pins which texts count as identifiers, the exact panic messages for those that do not, and the
 * keyword list. The message cases matter to the letter, because the panic text is what the user
 * gets to see.
 */
#include "toolkit/ident.hpp"

#include <gtest/gtest.h>

#include "toolkit/error.hpp"

namespace quorvan::toolkit {
namespace {

TEST(IdentTest, Validity) {
  // U+0301 may continue a name but not begin one, and the lone byte `\xff` is invalid UTF-8.
  const std::pair<const char*, bool> cases[] = {
      {"a", true},          {"_", true},          {"_a1", true},       {"Counter", true},
      {"\u00e9t\u00e9", true},  {"\u6f22\u5b57", true}, {"a\u0301", true},  // combining mark continues
      {"r#type", true},     {"r#fn", true},       {"r#a", true},
      {"", false},          {"1a", false},        {"a-b", false},      {"a b", false},
      {"\u0301a", false},   {"\u20ac", false},    {"a\xff", false},    {"r#", false},
      {"r#1", false},       {"r#crate", false},   {"r#self", false},   {"r#super", false},
      {"r#Self", false},    {"r#_", false},       {"r#r#a", false},    {"a::b", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(is_valid_ident(text), valid) << text;
  }
}

TEST(IdentTest, FromTextPanicsAsTheCompilerDoes) {
  EXPECT_TRUE(ident_from_text("value", 3).is_ident("value"));
  EXPECT_EQ(ident_from_text("value", 3).span, 3u);
  EXPECT_TRUE(ident_from_text("r#type").is_ident("r#type"));
  // In the message, double quotes, newlines and the invisible U+200B are escaped, while single
  // quotes stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"a-b", "`\"a-b\"` is not a valid identifier"},
      {"", "`\"\"` is not a valid identifier"},
      {"r#crate", "`crate` cannot be a raw identifier"},
      {"r#_", "`_` cannot be a raw identifier"},
      {"say \"hi\" 'x'\n", "`\"say \\\"hi\\\" 'x'\\n\"` is not a valid identifier"},
      {"a\u200b", "`\"a\\u{200b}\"` is not a valid identifier"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ident_from_text(text);
      // Reached only if the call returns, so a missing panic fails the case instead of passing
      // unnoticed.
      ADD_FAILURE() << "no panic for " << text;
    } catch (const Panic& p) {
      EXPECT_EQ(p.message, message);
    }
  }
}

TEST(IdentTest, Keywords) {
  for (const char* k : {"fn", "Self", "self", "async", "dyn", "try", "yield", "macro"}) {
    EXPECT_TRUE(is_keyword(k)) << k;
  }
  // The comparison is exact: `Fn` differs in case, `static_` is longer, and `r#fn` keeps its
  // prefix.
  for (const char* k : {"union", "macro_rules", "r#fn", "Fn", "_", "static_"}) {
    EXPECT_FALSE(is_keyword(k)) << k;
  }
}

}  // namespace
}  // namespace quorvan::toolkit
