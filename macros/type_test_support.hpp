// Helpers for the unit tests of the contract type derivations: items from
// source text, the printed output, and the spec entry that an output's
// static holds, decoded with the codec.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"
#include "xdr/spec.hpp"

namespace quorvan::macros::type_test {

// The type item of `source` (every token with its own span id); a source
// that does not parse fails the test.
inline toolkit::TypeItem item(std::string_view source) {
  auto parsed = toolkit::parse_type_item(toolkit::test_support::lex_with_ids(source));
  EXPECT_TRUE(parsed.ok()) << source;
  return parsed.ok() ? *parsed : toolkit::TypeItem{};
}

inline toolkit::TokenStream crate_path(std::string_view source = "quorvan_sdk") {
  return toolkit::test_support::lex_with_ids(source);
}

// Code text without any white space: spacing is no part of what the
// derivations promise, so outputs and expectations compare in this form.
inline std::string squeeze(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c != ' ' && c != '\n' && c != '\t') out += c;
  }
  return out;
}
inline std::string squeeze(const toolkit::TokenStream& out) { return squeeze(toolkit::print(out)); }

// Whether the printed `out` holds the code `fragment`.
inline bool holds(const toolkit::TokenStream& out, std::string_view fragment) {
  return squeeze(out).find(squeeze(fragment)) != std::string::npos;
}

// The message of the panic that `run` throws, or nothing.
template <class F>
std::optional<std::string> panic_of(F run) {
  try {
    run();
  } catch (const toolkit::Panic& p) {
    return p.message;
  }
  return std::nullopt;
}

// The messages and spans of the compile errors that make up `out`
// (`::core::compile_error! { "..." }` one after another); empty when `out`
// holds anything else.
struct EmittedError {
  std::string message;
  toolkit::SpanId start;
  toolkit::SpanId end;
  bool operator==(const EmittedError&) const = default;
};
inline std::vector<EmittedError> errors_of(const toolkit::TokenStream& out) {
  std::vector<EmittedError> found;
  // `:` `:` `core` `:` `:` `compile_error` `!` `{...}`
  constexpr std::size_t kLen = 8;
  if (out.size() % kLen != 0) return {};
  for (std::size_t i = 0; i < out.size(); i += kLen) {
    if (!out[i + 5].is_ident("compile_error")) return {};
    const toolkit::TokenStream& body = out[i + 7].stream();
    if (body.size() != 1 || !body[0].is_literal()) return {};
    found.push_back({body[0].value, out[i].span, out[i + 7].span});
  }
  return found;
}

// The first byte-string literal's bytes in `out`.
inline std::optional<std::string> byte_string(const toolkit::TokenStream& out) {
  for (const auto& t : out) {
    if (t.is_literal() && t.form == toolkit::LiteralForm::ByteStr) return t.value;
    if (t.is_group()) {
      if (auto found = byte_string(t.stream())) return found;
    }
  }
  return std::nullopt;
}

// The one spec entry in the static of `out`, decoded; fails the test when
// there is none or bytes are left over.
inline std::optional<xdr::ScSpecEntry> spec_entry(const toolkit::TokenStream& out) {
  auto bytes = byte_string(out);
  EXPECT_TRUE(bytes.has_value());
  if (!bytes) return std::nullopt;
  std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
  xdr::Limited<xdr::SliceReader> r(xdr::SliceReader(data), xdr::Limits{500, 16777216});
  auto it = xdr::read_xdr_iter<xdr::ScSpecEntry>(r);
  auto first = it.next();
  EXPECT_TRUE(first && first->ok());
  if (!first || !first->ok()) return std::nullopt;
  EXPECT_FALSE(it.next().has_value()) << "bytes after the entry";
  return std::move(first->value());
}

inline xdr::StringM<1024> doc(std::string_view s) { return *xdr::StringM<1024>::try_from(s); }
inline xdr::StringM<80> lib(std::string_view s) { return *xdr::StringM<80>::try_from(s); }
inline xdr::StringM<60> name60(std::string_view s) { return *xdr::StringM<60>::try_from(s); }
inline xdr::StringM<30> name30(std::string_view s) { return *xdr::StringM<30>::try_from(s); }

// A compile error of an output with the printed input trees at its start and
// end, for expectations that read like the source.
struct ShownError {
  std::string message, start, end;
  bool operator==(const ShownError&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ShownError& e) {
  return os << '"' << e.message << "\" from `" << e.start << "` to `" << e.end << '`';
}

// The compile errors of `out` (as `errors_of`), their spans shown as the
// trees of `source` that carry them (lexed as `item` lexes it), or as
// "<call site>".
inline std::vector<ShownError> shown_errors(const toolkit::TokenStream& out,
                                            std::string_view source) {
  std::vector<std::pair<toolkit::SpanId, std::string>> texts;
  auto index = [&texts](const toolkit::TokenStream& ts, auto& self) -> void {
    for (const toolkit::TokenTree& t : ts) {
      texts.emplace_back(t.span, toolkit::print(t));
      if (t.is_group()) self(t.stream(), self);
    }
  };
  index(toolkit::test_support::lex_with_ids(source), index);
  auto text = [&texts](toolkit::SpanId s) -> std::string {
    if (s == toolkit::kCallSite) return "<call site>";
    for (const auto& [span, t] : texts) {
      if (span == s) return t;
    }
    return "?" + std::to_string(s);
  };
  std::vector<ShownError> shown;
  for (const EmittedError& e : errors_of(out))
    shown.push_back({e.message, text(e.start), text(e.end)});
  return shown;
}

}  // namespace quorvan::macros::type_test
