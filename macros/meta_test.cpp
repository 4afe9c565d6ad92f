/*
 * Checks the metadata expansions by comparing printed tokens and by reading literals back out of
 * the output. Input text is lexed into an invocation and handed straight to the expansion
 * function; only the last test goes through the macro table. Expected code is lexed and printed
 * the same way as the output, so the spacing of the source strings does not matter there. Encoded
 * bytes are compared in full, padding included.
 */
#include "macros/meta.hpp"

#include <gtest/gtest.h>

#include "macros/args.hpp"
#include "macros/entries.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/literal.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

using toolkit::TokenStream;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

// The canonical text of the code `source`.
std::string canonical(std::string_view source) { return toolkit::print(tokens(source)); }

// Only the macro and the item are set, since the pair is read from the item; the other fields keep
// their defaults.
TokenStream meta(const TokenStream& input) {
  Invocation inv;
  inv.macro = Macro::contractmeta;
  inv.item = input;
  return expand_contractmeta(inv);
}

// The literal of `form` in the output (the first one).
const toolkit::TokenTree* find_literal(const TokenStream& ts, toolkit::LiteralForm form) {
  // Searches depth first in source order. The array length sits inside the brackets of the type,
  // so the search has to enter groups. The loop takes references because the address of a token is
  // returned; callers keep the stream in a variable while they use it.
  for (const auto& t : ts) {
    if (t.is_literal() && t.form == form) return &t;
    if (t.is_group()) {
      if (auto* found = find_literal(t.stream(), form)) return found;
    }
  }
  return nullptr;
}

TEST(MetaStaticName, HexOfEveryKeyByte) {
  // The last case shows that a byte below 0x10 keeps its leading zero: 0x0a gives "0a", not "a".
  const std::pair<const char*, const char*> cases[] = {
      {"rsver", "__CONTRACT_KEY_7273766572"},
      {"\xc3\xa9", "__CONTRACT_KEY_c3a9"},
      {"", "__CONTRACT_KEY_"},
      {"\n\x7f", "__CONTRACT_KEY_0a7f"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(meta_static_name(key), name);
}

TEST(ContractMeta, EmitsOneHiddenStaticOfTheEncodedEntry) {
  // The 24 bytes are 4 for the kind, 4 + 5 + 3 of padding for the key, and 4 + 3 + 1 of padding
  // for the value.
  auto out = meta(tokens("key = \"rsver\", val = \"1.0\""));
  EXPECT_EQ(toolkit::print(out),
            canonical("#[doc(hidden)]"
                      "#[cfg_attr(target_family = \"wasm\", link_section = \"contractmetav0\")]"
                      "static __CONTRACT_KEY_7273766572: [u8; 24usize] = *b\"\\x00\\x00\\x00\\x00"
                      "\\x00\\x00\\x00\\x05rsver\\x00\\x00\\x00\\x00\\x00\\x00\\x031.0\\x00\";"));
  const auto* bytes = find_literal(out, toolkit::LiteralForm::ByteStr);
  ASSERT_NE(bytes, nullptr);
  // The explicit size keeps the zero bytes, at which a C string would end. The literal is split
  // after \x03 because a C++ hex escape takes every hex digit that follows and would swallow the
  // "1".
  EXPECT_EQ(bytes->value, std::string("\0\0\0\0\0\0\0\x05rsver\0\0\0\0\0\0\x03" "1.0\0", 24));
  const auto* len = find_literal(out, toolkit::LiteralForm::Suffixed);
  ASSERT_NE(len, nullptr);
  EXPECT_EQ(len->text, "24usize");
  // Looks at the top-level tokens only, not at those inside groups.
  for (const auto& t : out) EXPECT_EQ(t.span, toolkit::kCallSite);
}

TEST(ContractMeta, EmptyKeyAndValue) {
  auto out = meta(tokens("key = \"\", val = r\"\","));
  const auto* bytes = find_literal(out, toolkit::LiteralForm::ByteStr);
  ASSERT_NE(bytes, nullptr);
  // Three zero words: the kind and two lengths of 0. Empty strings add neither data nor padding.
  EXPECT_EQ(bytes->value, std::string(12, '\0'));
  EXPECT_NE(toolkit::print(out).find("static __CONTRACT_KEY_ : [u8 ; 12usize]"),
            std::string::npos)
      << toolkit::print(out);
}

TEST(ContractMeta, KeyTextAfterEscapesNamesTheStatic) {
  // The value is given first, yet the key still comes first in the encoding. The escape becomes
  // the two UTF-8 bytes c3 a9, so the key's length is 2 and two bytes of padding follow.
  auto out = meta(tokens("val = \"v\", key = \"\\u{e9}\""));
  EXPECT_NE(toolkit::print(out).find("__CONTRACT_KEY_c3a9"), std::string::npos);
  const auto* bytes = find_literal(out, toolkit::LiteralForm::ByteStr);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->value, std::string("\0\0\0\0\0\0\0\x02\xc3\xa9\0\0\0\0\0\x01v\0\0\0", 20));
}

TEST(ContractMeta, ArgumentErrorsAlone) {
  auto input = tokens("key = \"a\", key = \"b\", val = \"c\"");
  auto out = meta(input);
  auto read = read_metadata_args(input);
  ASSERT_FALSE(read.ok());
  // Comparing the whole output with the reader's errors also proves that no static is emitted
  // beside them.
  EXPECT_EQ(toolkit::print(out), toolkit::print(toolkit::to_compile_errors(read.errors())));
  EXPECT_EQ(toolkit::print(out),
            canonical("::core::compile_error! { \"Duplicate field `key`\" }"));

  EXPECT_EQ(toolkit::print(meta(tokens("key = \"a\""))),
            canonical("::core::compile_error! { \"Missing field `val`\" }"));
}

// An invocation whose value is a string of `n` bytes, with an empty key.
TokenStream value_of_size(std::size_t n) {
  TokenStream input = tokens("key = \"\", val =");
  input.push_back(toolkit::make_str_literal(std::string(n, 'x'), 7));
  return input;
}

TEST(ContractMeta, EntryOverTheByteBudgetIsOneErrorAtTheCallSite) {
  // 4 (kind) + 4 (empty key) + 4 (value length) + value, padded.
  constexpr std::size_t kBudget = 16777216;
  // 16777204 is a multiple of 4, so nothing is padded and the entry fills the budget exactly; the
  // limit itself is still accepted.
  auto fits = meta(value_of_size(kBudget - 12));
  const auto* len = find_literal(fits, toolkit::LiteralForm::Suffixed);
  ASSERT_NE(len, nullptr);
  EXPECT_EQ(len->text, "16777216usize");

  // One byte more is padded to four more: over the budget.
  auto over = meta(value_of_size(kBudget - 11));
  EXPECT_EQ(toolkit::print(over),
            canonical("::core::compile_error! { \"length limit exceeded\" }"));
  for (const auto& t : over) EXPECT_EQ(t.span, toolkit::kCallSite);
}

TEST(ContractMetaBuiltin, EmitsTwoInvocationsWhateverItsInput) {
  // Built from the same functions as the expansion, so the test holds with the build script's
  // header and with the placeholders.
  std::string want = canonical("contractmeta!(key = \"rsver\", val = " +
                               toolkit::quote_string(builtin_rsver()) +
                               ",); contractmeta!(key = \"rssdkver\", val = " +
                               toolkit::quote_string(builtin_rssdkver()) + ",);");
  for (const char* input : {"", "any tokens, (at all) = 1"}) {
    Invocation inv;
    inv.macro = Macro::contractmetabuiltin;
    inv.item = tokens(input);
    EXPECT_EQ(toolkit::print(expand_contractmetabuiltin(inv)), want) << input;
  }
  // The library value: a version, `#`, and forty hexadecimal digits.
  std::string_view sdk = builtin_rssdkver();
  // The version before `#` is left unchecked; only the shape of the revision is fixed.
  auto hash = sdk.find('#');
  ASSERT_NE(hash, std::string_view::npos);
  EXPECT_EQ(sdk.size() - hash - 1, 40u);
  EXPECT_EQ(sdk.substr(hash + 1).find_first_not_of("0123456789abcdef"), std::string_view::npos);
}

// The macro table routes `contractmeta` to its entry.
TEST(ContractMeta, ExpansionGoesThroughTheMacroTable) {
  Invocation inv;
  inv.macro = Macro::contractmeta;
  inv.item = tokens("key = \"k\", val = \"v\"");
  // Compares printed text, so a difference in spans alone would not show here.
  EXPECT_EQ(toolkit::print(expand(inv)), toolkit::print(expand_contractmeta(inv)));
}

}  // namespace
}  // namespace quorvan::macros
