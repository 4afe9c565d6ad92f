/*
 * Feeds lexed argument lists to the functions that read macro arguments, and checks the record
 * that comes back or the errors that replace it. A table of texts pins the messages first, with
 * each reader wrapped so that it yields plain strings. The tests after it open the records
 * themselves and look at defaults, decoded values and the spans that values and errors carry.
 * Another builds its tokens partly by hand, to get groups without delimiters. The last one throws
 * pseudo-random lists at the readers and asks only that a failure explains itself.
 */
#include "macros/args.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/lexer.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

using toolkit::Errors;
using toolkit::kCallSite;
using toolkit::SpanId;
using toolkit::TokenStream;

// Span checks compare against tokens of the same stream, so the lexer used here has to give tokens
// spans that can be told apart.
TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

// The span of the first top-level token whose text is `text`.
SpanId span_of(const TokenStream& ts, std::string_view text) {
  // The first match wins, so a test should look up text that stands once in its list. A string
  // literal is found by its text with the quotes on.
  for (const auto& t : ts) {
    if (!t.is_group() && t.text == text) return t.span;
  }
  // The failure is recorded without ending the test, and the returned span is just a filler.
  // Without the record, a mistyped lookup could pass unnoticed where the call site is also the
  // actual span.
  ADD_FAILURE() << "no token " << text;
  return kCallSite;
}

std::string printed(const toolkit::Node& n) { return toolkit::print(toolkit::to_tokens(n)); }

// The messages that reading `text` with `read` reports (empty when the record
// stands).
template <class Read>
std::vector<std::string> messages(Read read, std::string_view text) {
  // Each reader returns a result around its own record type. Only the error side is kept here,
  // which is what lets unlike readers share one signature.
  auto r = read(tokens(text));
  std::vector<std::string> out;
  if (!r.ok()) {
    for (const auto& e : r.errors()) out.push_back(e.message);
  }
  return out;
}

using Messages = std::vector<std::string>;
using Reader = std::function<Messages(std::string_view)>;

// Hides the record type behind one function type, so that rows for different readers fit in the
// same table. The reader is captured by value and stays usable after this function returns.
template <class Read>
Reader reader(Read read) {
  return [read](std::string_view text) { return messages(read, text); };
}

TEST(ReadArgs, ArgumentListsAndTheirErrors) {
  const Reader spec = reader(read_contract_spec_args);
  const Reader contract = reader(read_contract_args);
  const Reader impl = reader(read_contract_impl_args);
  const Reader meta = reader(read_metadata_args);
  const Reader type = reader(read_contract_type_args);
  const Reader file = reader(read_contract_file_args);
  const Reader client = reader(read_contract_client_args);
  const Reader import = reader(read_contract_import_args);
  struct Case {
    // A reference, so the wrappers above must be named locals that outlive the table; a row then
    // costs no copy of a function object.
    const Reader& read;
    const char* text;
    Messages want;
  };
  // A key with a wrong value still counts as given: `name = Counter` yields the type error and no
  // missing `name`, and in `key = 1, key = "b"` the second is a duplicate while only `val` is
  // missing. An unknown key fills nothing, so `nme` is reported together with the missing `name`.
  // Missing keys come after the errors of the items that were written.
  const Case cases[] = {
      // Lists that read.
      {spec, "name = \"Counter\"", {}},
      {spec, "name = \"Vec<u32>\", export = false,", {}},
      {contract, "", {}},
      {impl, "crate_path = \"my::sdk\"", {}},
      {impl, "crate_path = ::my::sdk", {}},
      {meta, "key = \"k\", val = \"v\",", {}},
      {type, "", {}},
      {type, "crate_path = \"c\", lib = \"l\", export", {}},
      {file, "file = \"f.wasm\", sha256 = \"00\"", {}},
      {client, "name = \"C\", impl_only = \"true\"", {}},
      {import, "file = \"f.wasm\"", {}},
      // Empty lists: every required key is missing, in field order.
      {spec, "", {"Missing field `name`"}},
      {meta, "", {"Missing field `key`", "Missing field `val`"}},
      {file, "", {"Missing field `file`", "Missing field `sha256`"}},
      {client, "", {"Missing field `name`"}},
      {import, "", {"Missing field `file`"}},
      // Wrong values.
      {type, "export = \"maybe\"", {"Unknown literal value `maybe`"}},
      {impl, "crate_path = \"my sdk\"", {"Unknown literal value `my sdk`"}},
      {impl, "crate_path = \"\"", {"Unknown literal value ``"}},
      {impl, "crate_path = \"a::\"", {"Unknown literal value `a::`"}},
      {impl, "crate_path = \"\\\"\"", {"Unknown literal value `\"`"}},
      {impl, "crate_path = 1", {"Unexpected type `int`"}},
      {impl, "crate_path", {"Unexpected meta-item format `word`"}},
      {impl, "crate_path = crate", {}},
      {impl, "crate_path = self::sdk", {}},
      // A keyword written bare is no path: the reader's own text, not the parser's.
      {impl, "crate_path = if", {"Unexpected type `if`"}},
      {impl, "crate_path = sdk::async", {"Unexpected type `expression`"}},
      {spec, "name = Counter", {"Unexpected type `path`"}},
      {spec, "name = \"Vec<\"", {"Unknown literal value `Vec<`"}},
      {spec, "name = \"A B\"", {"Unknown literal value `A B`"}},
      {spec, "name = \"Counter\", export = 1", {"Unexpected type `int`"}},
      {meta, "key = true, val = b\"v\"", {"Unexpected type `bool`", "Unexpected type `byte string`"}},
      {client, "impl_only = 1", {"Unexpected type `int`", "Missing field `name`"}},
      {client, "name(\"C\")", {"Unexpected meta-item format `list`"}},
      {file, "file = \"f\"", {"Missing field `sha256`"}},
      {import, "file = \"f\", sha256 = 1", {"Unexpected type `int`"}},
      {type, "lib = 1, export = 2, crate_path = 3",
       {"Unexpected type `int`", "Unexpected type `int`", "Unexpected type `int`"}},
      // Keys.
      {contract, "crate = \"c\"", {"Unknown field: `crate`. Did you mean `crate_path`?"}},
      {contract, "\"c\"", {"Unexpected meta-item format `literal`"}},
      {contract, "crate_path::x = \"c\"",
       {"Unknown field: `crate_path::x`. Did you mean `crate_path`?"}},
      {contract, "r#crate_path = \"c\"",
       {"Unknown field: `r#crate_path`. Did you mean `crate_path`?"}},
      {client, "nme = \"C\"", {"Unknown field: `nme`. Did you mean `name`?", "Missing field `name`"}},
      {meta, "key = \"a\", key = \"b\", val = \"c\"", {"Duplicate field `key`"}},
      {meta, "key = 1, key = \"b\"", {"Unexpected type `int`", "Duplicate field `key`",
                                      "Missing field `val`"}},
      {meta, "value = \"v\", key = \"k\"",
       {"Unknown field: `value`. Did you mean `val`?", "Missing field `val`"}},
      // A list the reader cannot split: its one error alone.
      {meta, "key = \"a\" val = \"b\"", {"expected `,`, found `val`"}},
      {meta, "key \"a\"", {"expected `=`, `(` or `,`, found `\"a\"`"}},
  };
  // Whole vectors are compared, so the number of messages and their order matter, and a row with
  // an empty list fails on any message.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.want) << c.text;
}

TEST(ReadArgs, PathWrittenAsStringOrBareReadsTheSame) {
  auto quoted = read_contract_impl_args(tokens("crate_path = \"::my::sdk\""));
  auto bare = read_contract_impl_args(tokens("crate_path = ::my::sdk"));
  ASSERT_TRUE(quoted.ok());
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(printed(quoted->crate_path), "::my::sdk");
  EXPECT_EQ(printed(bare->crate_path), "::my::sdk");
  // The leading `::` is kept as a flag and is not counted as a segment, so `::my::sdk` has two
  // segments, `my` and `sdk`.
  EXPECT_TRUE(quoted->crate_path.leading_colon);
  EXPECT_EQ(quoted->crate_path.segments.size(), 2u);
  EXPECT_EQ(bare->crate_path.segments.size(), 2u);

  // The tokens parsed from a string carry the literal's span.
  auto ts = tokens("crate_path = \"a::b\"");
  auto r = read_contract_args(ts);
  ASSERT_TRUE(r.ok());
  // The path `a::b` turns back into several tokens, yet the source held a single literal. Each
  // token has to point at that literal, since nothing smaller in the input could be pointed at.
  for (const auto& t : toolkit::to_tokens(r->crate_path)) {
    EXPECT_EQ(t.span, span_of(ts, "\"a::b\""));
  }
}

TEST(ReadArgs, DefaultsOfAbsentKeys) {
  // An empty list is valid here because this reader has no required key.
  auto type = read_contract_type_args({});
  ASSERT_TRUE(type.ok());
  EXPECT_EQ(printed(type->crate_path), "quorvan_sdk");
  EXPECT_FALSE(type->lib.has_value());
  // Absent differs from false: the field is an optional, so a caller can tell a list without
  // `export` from one that says `export = false`.
  EXPECT_FALSE(type->export_.has_value());

  auto client = read_contract_client_args(tokens("name = \"CounterClient\""));
  ASSERT_TRUE(client.ok());
  EXPECT_EQ(printed(client->crate_path), "quorvan_sdk");
  EXPECT_EQ(client->name, "CounterClient");
  // This flag is a plain bool, so leaving it out and writing false give the same record.
  EXPECT_FALSE(client->impl_only);

  auto import = read_contract_import_args(tokens("file = \"a.wasm\""));
  ASSERT_TRUE(import.ok());
  EXPECT_EQ(import->file, "a.wasm");
  EXPECT_FALSE(import->sha256.value.has_value());
  // The digest field exists even when the key is absent. Its value is then empty and its span
  // falls back to the call site, so code that reports on it still has a span to use.
  EXPECT_EQ(import->sha256.start, kCallSite);

  auto spec = read_contract_spec_args(tokens("name = \"Counter\""));
  ASSERT_TRUE(spec.ok());
  EXPECT_EQ(printed(spec->name), "Counter");
  EXPECT_FALSE(spec->export_.has_value());
}

TEST(ReadArgs, ValuesAsWritten) {
  struct Case {
    const char* text;
    std::optional<bool> export_;
    std::optional<std::string> lib;
  };
  // A bare `export` means true, and a boolean may also stand in a string. String values arrive
  // decoded: the raw literal `r"a\b"` keeps its backslash, while `\t` in an ordinary literal
  // becomes a tab.
  const Case cases[] = {
      {"export", true, std::nullopt},
      {"export = false", false, std::nullopt},
      {"export = \"false\", lib = r\"a\\b\"", false, "a\\b"},
      {"lib = \"x\\ty\", export = true,", true, "x\ty"},
  };
  for (const Case& c : cases) {
    auto r = read_contract_type_args(tokens(c.text));
    // Stops the whole test at the first list that does not read, because the lines below would
    // open a record that is not there.
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(r->export_, c.export_) << c.text;
    EXPECT_EQ(r->lib, c.lib) << c.text;
  }

  auto spec = read_contract_spec_args(tokens("name = \"Map<u32, Vec<u8>>\", export = \"true\""));
  ASSERT_TRUE(spec.ok());
  EXPECT_EQ(spec->name.kind, toolkit::TypeKind::Path);
  // The string was parsed as a type and printed back from tokens, hence the spaces that the input
  // lacked. The closing `>>` stays together.
  EXPECT_EQ(printed(spec->name), "Map < u32 , Vec < u8 >>");
  EXPECT_EQ(spec->export_, true);

  // The flag stands before the required key, which shows that the order of keys is free.
  auto client = read_contract_client_args(tokens("impl_only, name = \"C\""));
  ASSERT_TRUE(client.ok());
  EXPECT_TRUE(client->impl_only);
}

TEST(ReadArgs, DigestKeepsTheSpanOfItsValue) {
  auto ts = tokens("file = \"a.wasm\", sha256 = \"abcd\"");
  auto file = read_contract_file_args(ts);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->sha256.value, "abcd");
  // Start and end are equal because the value is one token; the key and the `=` are not part of
  // the range.
  EXPECT_EQ(file->sha256.start, span_of(ts, "\"abcd\""));
  EXPECT_EQ(file->sha256.end, span_of(ts, "\"abcd\""));

  // The same list suits both readers, but here the digest is an optional key, so this covers the
  // case where it is present.
  auto import = read_contract_import_args(ts);
  ASSERT_TRUE(import.ok());
  EXPECT_EQ(import->sha256.value, "abcd");
  EXPECT_EQ(import->sha256.start, span_of(ts, "\"abcd\""));
}

TEST(ReadArgs, ErrorSpans) {
  // Unknown and duplicate keys at the whole item, wrong values at the value,
  // missing keys at the call site.
  auto ts = tokens("crate = \"c\"");
  auto r = read_contract_args(ts);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.errors()[0].start, span_of(ts, "crate"));
  // The range runs from the key to the end of its value, so the error covers `crate = "c"` as a
  // whole.
  EXPECT_EQ(r.errors()[0].end, span_of(ts, "\"c\""));

  // The stream is replaced before each read, since spans must be looked up in the tokens that the
  // reader was given.
  ts = tokens("name = Counter");
  auto spec = read_contract_spec_args(ts);
  ASSERT_FALSE(spec.ok());
  ASSERT_EQ(spec.errors().size(), 1u);
  EXPECT_EQ(spec.errors()[0].start, span_of(ts, "Counter"));

  ts = tokens("name = Counter, impl_only = 1");
  auto client = read_contract_client_args(ts);
  ASSERT_FALSE(client.ok());
  // The count is asserted before indexing, as reading past the end of the errors would be
  // undefined behaviour.
  ASSERT_EQ(client.errors().size(), 2u);
  EXPECT_EQ(client.errors()[0].message, "Unexpected type `path`");
  EXPECT_EQ(client.errors()[0].start, span_of(ts, "Counter"));
  EXPECT_EQ(client.errors()[1].message, "Unexpected type `int`");
  EXPECT_EQ(client.errors()[1].start, span_of(ts, "1"));

  ts = tokens("key = \"k\"");
  auto meta = read_metadata_args(ts);
  ASSERT_FALSE(meta.ok());
  // The missing `val` has no token of its own to point at, so both ends are the call site.
  EXPECT_EQ(meta.errors()[0].start, kCallSite);
  EXPECT_EQ(meta.errors()[0].end, kCallSite);
}

TEST(ReadArgs, ForwardedFragmentsAreReadThroughTheirGroup) {
  // What a declarative macro forwards as `$e:expr` or `$t:ty`.
  TokenStream args = tokens("crate_path = ");
  args.push_back(toolkit::make_group(toolkit::Delimiter::None, tokens("my::sdk"), 90));
  args.push_back(toolkit::make_punct(','));
  append(args, tokens("lib = "));
  args.push_back(toolkit::make_group(toolkit::Delimiter::None, tokens("\"l\""), 91));
  auto r = read_contract_type_args(args);
  // The streamed message is evaluated only when the assertion fails, so indexing the errors is
  // harmless on success.
  ASSERT_TRUE(r.ok()) << r.errors()[0].message;
  EXPECT_EQ(r->lib, "l");
  EXPECT_EQ(printed(r->crate_path), "my::sdk");
}

}  // namespace
}  // namespace quorvan::macros

namespace quorvan::macros {
namespace {

// Random argument lists over the tokens the reader cares about: every reader
// answers with a record or errors that carry a message, and never throws.
TEST(ReadArgs, ArbitraryTokensNeverCrash) {
  // Brackets come only as balanced pieces, so any sequence still lexes. The comma is listed twice,
  // which doubles its chance and gives more lists of several items.
  const char* const pieces[] = {
      "key", "val", "name", "crate_path", "export", "impl_only", "file", "sha256", "lib",
      "=", ",", ",", "::", "\"s\"", "\"a::b\"", "\"true\"", "r\"x\"", "b\"x\"", "1", "-",
      "true", "(x, y)", "[1]", "{}", "<", ">", "|", "'a", "#", "if", "crate", ";", ".",
  };
  // A fixed seed makes every run try the same texts, so a failure can be repeated.
  std::uint32_t state = 12345;
  auto next = [&state] {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined and gives the generator its
    // range.
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very short cycles, the lowest simply
    // alternating, so they are dropped before the remainder picks a piece.
    return state >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Between 0 and 9 pieces; 0 gives the empty list.
    int n = static_cast<int>(next() % 10);
    for (int k = 0; k < n; ++k) {
      text += pieces[next() % std::size(pieces)];
      // The space keeps neighbours from fusing: `key` and `val` would otherwise lex as the single
      // word `keyval`.
      text += ' ';
    }
    auto input = toolkit::lex(text);
    ASSERT_TRUE(input.ok()) << text;
    // Generic because each reader has its own result type. A fatal assertion in here leaves only
    // the lambda, so the remaining readers still see this input.
    auto check = [&text](const auto& r) {
      if (!r.ok()) {
        ASSERT_FALSE(r.errors().empty()) << text;
        for (const auto& e : r.errors()) EXPECT_FALSE(e.message.empty()) << text;
      }
    };
    // An exception from a reader would leave the test body and fail the test, so no explicit check
    // for throwing is needed.
    check(read_contract_spec_args(*input));
    check(read_contract_args(*input));
    check(read_contract_impl_args(*input));
    check(read_metadata_args(*input));
    check(read_contract_type_args(*input));
    check(read_contract_file_args(*input));
    check(read_contract_client_args(*input));
    check(read_contract_import_args(*input));
  }
}

}  // namespace
}  // namespace quorvan::macros
