/*
 * Sends encoded requests through the C entry and checks what the decoded response holds: a token
 * stream for an expansion, a string for a panic. The requests are built with the wire encoder or,
 * for malformed and very deep input, byte by byte. One test stays off the wire and pins the macro
 * table, on whose order the indices in the requests rest.
 */
#include "macros/entry.hpp"

#include <gtest/gtest.h>

#include "macros/lib.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::macros {
namespace {

using namespace toolkit;

// Runs bytes through the C entry and decodes the answer against `req`.
wire::Response call_entry(const std::string& request, wire::Request& req) {
  std::size_t len = 0;
  std::uint8_t* p = quorvan_macros_expand(reinterpret_cast<const std::uint8_t*>(request.data()),
                                          request.size(), &len);
  EXPECT_NE(p, nullptr);
  // The bytes are copied before the buffer is released, so decoding never reads freed memory.
  std::string bytes(reinterpret_cast<char*>(p), len);
  quorvan_macros_free(p);
  return wire::decode_response(bytes, req);
}

TEST(Entry, MacroTableNamesAndKinds) {
  // The position in both arrays is the index sent on the wire. Moving a macro in the table fails
  // here and also changes what the literal index 1 of the tests below means, which is
  // `symbol_short`.
  const char* names[] = {"internal_symbol_short", "symbol_short", "contractspecfn", "contract",
                         "contractimpl", "contractmetabuiltin", "contractmeta", "contracttype",
                         "contracterror", "contractfile", "contractclient", "contractimport"};
  const bool attribute[] = {false, false, true, true, true, false, false, true, true, false, true, false};
  for (int i = 0; i < kMacroCount; ++i) {
    auto m = static_cast<Macro>(i);
    EXPECT_STREQ(macro_name(m), names[i]);
    EXPECT_EQ(macro_from_name(names[i]), m);
    EXPECT_EQ(is_attribute_macro(m), attribute[i]) << names[i];
  }
  EXPECT_FALSE(macro_from_name("symbol_shor").has_value());
  EXPECT_FALSE(macro_from_name("").has_value());
}

TEST(Entry, SymbolShortRoundTripsAndSplicesTheLiteral) {
  std::string request = wire::encode_request(1, std::string("/m"), {}, {make_verbatim_literal("\"abc\"")});
  wire::Request req = wire::decode_request(request);
  auto r = call_entry(request, req);
  ASSERT_TRUE(std::holds_alternative<TokenStream>(r));
  const TokenStream& out = std::get<TokenStream>(r);
  ASSERT_EQ(out.size(), 1u);
  // The whole output is one group; the argument list of the call stands third from the end inside
  // it, and its first token is the literal under test.
  const TokenTree& call = out[0].stream()[out[0].stream().size() - 3];
  EXPECT_EQ(call.stream()[0].origin, 1u);
}

TEST(Entry, DeeplyNestedInputGetsTheOrdinaryError) {
  std::string request = wire::encode_request(1, std::nullopt, {}, {});
  // With no item tokens the request ends in the end marker of the item stream. Taking it off
  // reopens that stream for the groups appended next.
  request.pop_back();
  for (int i = 0; i < 100000; ++i) {
    request.push_back(char(wire::kGroup));
    request.push_back(char(i + 1 < 100000 ? 1 : 0));  // count hint
  }
  // One marker closes each of the 100000 groups and one more the item stream reopened above.
  request.append(100001, char(wire::kEnd));
  wire::Request none;
  auto r = call_entry(request, none);
  ASSERT_TRUE(std::holds_alternative<TokenStream>(r));
  const TokenStream& out = std::get<TokenStream>(r);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out.back().stream()[0].value, "expected string literal");
  EXPECT_EQ(out.back().span, 1u);
}

TEST(Entry, FailuresComeBackAsPanicMessages) {
  struct Case {
    std::string request;
    std::string message;
  };
  // The cases fail at successive stages: no byte to read, a first byte that is no known version,
  // and a well-formed request whose index is past the table.
  const Case cases[] = {
      {"", "malformed macro wire data: unexpected end"},
      {"\x07", "malformed macro wire data: unknown version"},
      {wire::encode_request(200, std::nullopt, {}, {}), "unknown macro index 200"},
  };
  for (const auto& c : cases) {
    wire::Request none;
    auto r = call_entry(c.request, none);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.message;
    EXPECT_EQ(std::get<std::string>(r), c.message);
  }
}

TEST(Entry, NoMacroAnswersWithNothing) {
  for (int i = 0; i < kMacroCount; ++i) {
    std::string request = wire::encode_request(static_cast<std::uint8_t>(i), std::nullopt, {}, {});
    wire::Request none;
    auto r = call_entry(request, none);
    // Either kind of answer will do for empty input, but an empty one would let a misused macro
    // vanish without a message.
    if (auto* tokens = std::get_if<TokenStream>(&r)) {
      EXPECT_FALSE(tokens->empty()) << macro_name(static_cast<Macro>(i));
    } else {
      EXPECT_FALSE(std::get<std::string>(r).empty()) << macro_name(static_cast<Macro>(i));
    }
  }
}

}  // namespace
}  // namespace quorvan::macros
