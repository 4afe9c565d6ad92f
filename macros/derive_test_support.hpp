// Helpers for the unit tests of the type derivations: parse an item from
// source text, read back the compile errors and the published spec entry of
// a derivation's output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"
#include "xdr/spec.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::macros::derive_test {

using toolkit::SpanId;
using toolkit::TokenStream;
using toolkit::TokenTree;

// A parsed type item with the printed text of every input tree by span id,
// for naming error positions.
struct Parsed {
  TokenStream tokens;
  toolkit::TypeItem item;
  std::map<SpanId, std::string> text_at;
};

inline void index_spans(const TokenStream& ts, std::map<SpanId, std::string>& out) {
  for (const TokenTree& t : ts) {
    out[t.span] = toolkit::print(t);
    if (t.is_group()) index_spans(t.stream(), out);
  }
}

inline Parsed parse(std::string_view text) {
  Parsed p;
  p.tokens = toolkit::test_support::lex_with_ids(text);
  auto r = toolkit::parse_type_item(p.tokens);
  EXPECT_TRUE(r.ok()) << text;
  if (r.ok()) p.item = std::move(*r);
  index_spans(p.tokens, p.text_at);
  p.text_at[toolkit::kCallSite] = "<call site>";
  return p;
}

// Printed tokens without blanks, so that spacing does not matter.
inline std::string compact(const TokenStream& ts) {
  std::string s = toolkit::print(ts);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}
inline std::string compact(std::string_view text) {
  return compact(toolkit::test_support::lex_with_ids(text));
}

// One compile error of an output, with the texts of the trees at its start
// and end (`to_compile_error`'s form: `::core::compile_error! { "msg" }`).
struct ShownError {
  std::string message, start, end;
  bool operator==(const ShownError&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ShownError& e) {
  return os << '"' << e.message << "\" from `" << e.start << "` to `" << e.end << '`';
}

// The compile errors of `out`, in order; an output that holds anything but
// compile errors fails the test.
inline std::vector<ShownError> errors_of(const TokenStream& out, const Parsed& p) {
  std::vector<ShownError> errors;
  // `:` `:` `core` `:` `:` `compile_error` `!` `{...}`
  constexpr std::size_t kLen = 8;
  for (std::size_t i = 0; i + kLen <= out.size(); i += kLen) {
    const TokenTree& group = out[i + 7];
    EXPECT_TRUE(out[i + 5].is_ident("compile_error") && group.is_group()) << toolkit::print(out);
    if (!group.is_group() || group.stream().empty()) break;
    auto text = [&](SpanId s) {
      auto it = p.text_at.find(s);
      return it == p.text_at.end() ? "?" + std::to_string(s) : it->second;
    };
    errors.push_back({group.stream()[0].value, text(out[i].span), text(group.span)});
  }
  EXPECT_EQ(out.size() % kLen, 0u) << toolkit::print(out);
  return errors;
}

// The first byte-string literal of `ts` (the spec static's bytes), if any.
inline std::optional<std::string> spec_bytes(const TokenStream& ts) {
  for (const TokenTree& t : ts) {
    if (t.is_literal() && t.form == toolkit::LiteralForm::ByteStr) return t.value;
    if (t.is_group()) {
      if (auto b = spec_bytes(t.stream())) return b;
    }
  }
  return std::nullopt;
}

// The spec entry that `out` publishes, decoded with the codec; the test
// fails when there is none or its bytes do not decode exactly.
inline xdr::ScSpecEntry published_entry(const TokenStream& out) {
  auto bytes = spec_bytes(out);
  EXPECT_TRUE(bytes.has_value()) << "no spec static";
  if (!bytes) return {};
  std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
  std::size_t rest = 0;
  auto entry = xdr::testing::decode<xdr::ScSpecEntry>(data, xdr::testing::kDefault, &rest);
  EXPECT_TRUE(entry.ok());
  EXPECT_EQ(rest, 0u);
  // The static's length is the literal's byte count.
  std::string len = std::to_string(data.size()) + "usize";
  std::string printed = toolkit::print(out);
  EXPECT_NE(printed.find("[u8 ; " + len + "] = "), std::string::npos) << printed;
  return entry.ok() ? std::move(*entry) : xdr::ScSpecEntry{};
}

// The panic message of `f`, or "" when it does not panic.
template <class F>
std::string panic_of(F f) {
  try {
    f();
  } catch (const toolkit::Panic& p) {
    return p.message;
  }
  return "";
}

}  // namespace quorvan::macros::derive_test
