/*
 * Expands `contractfile!` and `contractimport!` on real files and checks the tokens that come
 * back. The fixture gives a test its own temporary directory, which plays the part of the crate's
 * directory: `write` puts a file there and returns its digest, and `run` lexes an input and calls
 * the expansion with that directory. `error_of` and `value_span` then reduce a failed expansion to
 * a message and a span, so that a test can tell an error at an argument from one at the call site.
 * The joining of file names is tested on its own first, with its panics.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "macros/entries.hpp"
#include "macros/path.hpp"
#include "spec/wasm_testing.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/sha256.hpp"
#include "toolkit/test_support.hpp"

namespace quorvan::macros {
namespace {

namespace fs = std::filesystem;
using toolkit::TokenStream;

// Only a toolkit panic is turned into text; any other exception passes through and fails the test.
// The fixed text for a normal return keeps it apart from a panic whose message is empty.
std::string panic_of(auto&& f) {
  try {
    f();
  } catch (const toolkit::Panic& p) {
    return p.message;
  }
  return "(no panic)";
}

TEST(AbsFromRelToManifest, JoinsRelativeNamesOnly) {
  const std::string required = "CARGO_MANIFEST_DIR environment variable is required to be set: ";
  struct Case {
    std::string file;
    std::optional<std::string> dir;
    std::string want;  // the path, or the panic's message
  };
  // The join is plain text: `/crate/` gains no second slash, `..` stays in the path, and an empty
  // directory leaves the name bare. An absolute name wins even when the directory is absent or is
  // not UTF-8. In the last case the literal is split after `\xFF` because the hex escape would
  // otherwise take in the `d` that follows.
  const Case cases[] = {
      {"a.wasm", "/crate", "/crate/a.wasm"},
      {"a.wasm", "/crate/", "/crate/a.wasm"},
      {"../x/a.wasm", "/crate", "/crate/../x/a.wasm"},
      {"a.wasm", "", "a.wasm"},
      {"", "/crate", "/crate/"},
      {"/abs/a.wasm", std::nullopt, "/abs/a.wasm"},
      {"/abs/a.wasm", std::string("/\xFF"), "/abs/a.wasm"},
      {"a.wasm", std::nullopt, required + "NotPresent"},
      {"a.wasm",
       std::string("/tmp/\xFF"
                   "d\xC3\xA9\"q\n\xE2\x82"),
       required + "NotUnicode(\"/tmp/\\xFFd\xC3\xA9\\\"q\\n\\xE2\\x82\")"},
  };
  for (const Case& c : cases) {
    std::string got;
    std::string panic = panic_of([&] { got = abs_from_rel_to_manifest(c.file, c.dir); });
    // `got` is still empty after a panic, so the fixed text decides whether the path or the
    // message is compared.
    EXPECT_EQ(panic == "(no panic)" ? got : panic, c.want) << c.file;
  }
}

// A directory of files for one test, removed at its end.
class ImportEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("quorvan_import_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before an expansion can read it. The parent directory must exist already; `SetUp` makes
    // `sub`.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return toolkit::sha256_hex(bytes);
  }

  TokenStream run(Macro m, const std::string& input) {
    Invocation inv;
    inv.macro = m;
    inv.item = toolkit::test_support::lex_with_ids(input);
    inv.manifest_dir = dir_.string();
    // Calls the expansion directly rather than through the macro table. Any macro but
    // `contractfile` is run as `contractimport`, so pass only these two.
    return m == Macro::contractfile ? expand_contractfile(inv) : expand_contractimport(inv);
  }

  fs::path dir_;
};

// The message of a lone compile error, and the span its tokens start at.
struct Reported {
  std::string message;
  toolkit::SpanId span;
};
// The two `::` count as two trees each, which puts `compile_error` at index 5 and its group at 7.
// A list of several errors has more than eight trees and gives nullopt, so a result also proves
// that the error is alone.
std::optional<Reported> error_of(const TokenStream& out) {
  // `:: core :: compile_error ! { "message" }`
  if (out.size() != 8 || !out[5].is_ident("compile_error")) return std::nullopt;
  return Reported{out[7].stream()[0].value, out[0].span};
}

// The span id of the value of `key` in the lexed input `key = "..."`.
toolkit::SpanId value_span(const TokenStream& input_tokens, std::string_view key) {
  // The value stands two trees after its key, behind the `=`. Writing the bound as `i + 2 < size`
  // keeps it right for streams shorter than two, where `size - 2` would wrap around.
  for (std::size_t i = 0; i + 2 < input_tokens.size(); ++i) {
    if (input_tokens[i].is_ident(key)) return input_tokens[i + 2].span;
  }
  return toolkit::kCallSite;
}

TEST_F(ImportEntryTest, ContractFileEmbedsTheBytesOnlyWhenTheDigestMatches) {
  // A zero byte, a byte that is not UTF-8, a quote and a newline: content that would change if it
  // were handled as text.
  const std::vector<std::uint8_t> bytes = {0x00, 'a', 0xFF, '"', '\n'};
  const std::string digest = write("sub/data.bin", bytes);
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string mismatch = "sha256 does not match, expected: " + digest;

  auto ok = run(Macro::contractfile, "file = \"sub/data.bin\", sha256 = \"" + digest + "\"");
  ASSERT_EQ(ok.size(), 1u) << toolkit::print(ok);
  EXPECT_EQ(ok[0].form, toolkit::LiteralForm::ByteStr);
  EXPECT_EQ(ok[0].value, std::string(bytes.begin(), bytes.end()));

  // The digest is compared exactly as written: upper case and a space at either end are refused
  // like a wrong value.
  for (const std::string& given : {upper, " " + digest, std::string("00"), digest + " "}) {
    std::string input = "file = \"sub/data.bin\", sha256 = \"" + given + "\"";
    auto e = error_of(run(Macro::contractfile, input));
    ASSERT_TRUE(e) << given;
    EXPECT_EQ(e->message, mismatch);
    // Lexing the same input again gives the same ids, so the span can be looked up in a second
    // stream.
    EXPECT_EQ(e->span, value_span(toolkit::test_support::lex_with_ids(input), "sha256"));
  }

  // An empty file with the digest of empty input is an empty literal.
  const std::string empty = write("empty", {});
  auto none = run(Macro::contractfile, "file = \"empty\", sha256 = \"" + empty + "\"");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].value, "");
}

TEST_F(ImportEntryTest, UnreadableFilesReportTheSystemsTextAtTheCallSite) {
  // The stated digest plays no part here, since both expansions read the file before they look at
  // it.
  const std::string some = "file = \"missing.bin\", sha256 = \"" + std::string(64, '0') + "\"";
  for (Macro m : {Macro::contractfile, Macro::contractimport}) {
    auto e = error_of(run(m, some));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, "No such file or directory (os error 2)");
    EXPECT_EQ(e->span, toolkit::kCallSite);
    // `sub` is the directory made by `SetUp`: it exists, but cannot be read as a file.
    auto d = error_of(run(m, "file = \"sub\", sha256 = \"x\""));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->message, "Is a directory (os error 21)");
  }
}

TEST_F(ImportEntryTest, RelativeNamesResolveAgainstTheCrateWhateverTheWorkingDirectory) {
  const std::string digest = write("sub/data.bin", {1, 2, 3});
  const std::string input = "file = \"sub/data.bin\", sha256 = \"" + digest + "\"";
  auto cwd = fs::current_path();
  fs::current_path("/");
  auto out = run(Macro::contractfile, input);
  fs::current_path(dir_ / "sub");
  auto again = run(Macro::contractfile, input);
  // The working directory belongs to the whole process, so it is restored before the first ASSERT,
  // which could leave the test early.
  fs::current_path(cwd);
  ASSERT_EQ(out.size(), 1u) << toolkit::print(out);
  EXPECT_EQ(out[0].value, "\x01\x02\x03");
  EXPECT_EQ(toolkit::print(again), toolkit::print(out));

  // An absolute name is read as it is, with no crate directory at all.
  Invocation inv;
  inv.macro = Macro::contractfile;
  inv.item = toolkit::test_support::lex_with_ids("file = \"" + (dir_ / "sub/data.bin").string() +
                                                 "\", sha256 = \"" + digest + "\"");
  EXPECT_EQ(toolkit::print(expand_contractfile(inv)), toolkit::print(out));
  // The same invocation, still with no crate directory, now gets a relative name. That is a panic
  // and not a compile error.
  inv.item = toolkit::test_support::lex_with_ids(input);
  EXPECT_EQ(panic_of([&] { expand_contractfile(inv); }),
            "CARGO_MANIFEST_DIR environment variable is required to be set: NotPresent");
}

TEST_F(ImportEntryTest, ContractImportErrors) {
  using namespace spec::testing;
  const std::string module_digest = write("m.wasm", module_with_spec({function_entry("f")}));
  const std::string text_digest = write("notes.txt", {'h', 'i', '\n'});
  write("nospec.wasm", header());
  // The section is there but its content does not parse, while the module above has no such
  // section; the two must give different messages.
  write("badspec.wasm", cat({header(), custom("contractspecv0", {0, 0, 0, 9})}));
  struct Case {
    std::string input;
    std::string message;  // empty: success
    bool at_sha256 = false;
  };
  // The digest is optional and a trailing comma is allowed. `notes.txt` is no module, yet with a
  // wrong digest it reports the digest: that check comes before the module is read.
  const Case cases[] = {
      {"file = \"m.wasm\"", ""},
      {"file = \"m.wasm\", sha256 = \"" + module_digest + "\",", ""},
      {"file = \"notes.txt\", sha256 = \"" + module_digest + "\"",
       "sha256 does not match, expected: " + text_digest, true},
      {"file = \"notes.txt\", sha256 = \"" + text_digest + "\"",
       "getting contract spec: reading wasm"},
      {"file = \"notes.txt\"", "getting contract spec: reading wasm"},
      {"file = \"nospec.wasm\"", "getting contract spec: contract spec not found"},
      {"file = \"badspec.wasm\"", "getting contract spec: parsing contract spec"},
  };
  for (const Case& c : cases) {
    auto out = run(Macro::contractimport, c.input);
    auto e = error_of(out);
    if (c.message.empty()) {
      // The message is streamed only when the expectation fails, and then `e` holds a value.
      EXPECT_FALSE(e) << c.input << ": " << e->message;
      EXPECT_NE(toolkit::print(out).find("pub trait Contract"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(e) << c.input << ": " << toolkit::print(out);
    EXPECT_EQ(e->message, c.message);
    auto want_span = c.at_sha256
                         ? value_span(toolkit::test_support::lex_with_ids(c.input), "sha256")
                         : toolkit::kCallSite;
    EXPECT_EQ(e->span, want_span) << c.input;
  }
}

TEST_F(ImportEntryTest, ContractImportEmbedsTheFileByTheNameAsWritten) {
  using namespace spec::testing;
  const std::string digest = write("sub/m.wasm", module_with_spec({}));
  // The input states no digest, so the one in the generated `contractfile!` call has to come from
  // the file itself. The detour through `..` shows that the name is passed on unchanged.
  auto out = toolkit::print(run(Macro::contractimport, "file = \"./sub/../sub/m.wasm\""));
  EXPECT_NE(
      out.find("contractfile !(file = \"./sub/../sub/m.wasm\" , sha256 = \"" + digest + "\")"),
      std::string::npos)
      << out;
}

TEST_F(ImportEntryTest, ArgumentErrorsAlone) {
  auto out = toolkit::print(run(Macro::contractfile, "file = \"x\""));
  // Equal first and last positions mean at most one error; the next check makes sure that there is
  // one and that it names the missing argument.
  EXPECT_EQ(out.find("compile_error"), out.rfind("compile_error")) << out;
  EXPECT_NE(out.find("sha256"), std::string::npos) << out;
  auto imp = toolkit::print(run(Macro::contractimport, "sha256 = \"x\""));
  EXPECT_NE(imp.find("file"), std::string::npos) << imp;
}

}  // namespace
}  // namespace quorvan::macros
