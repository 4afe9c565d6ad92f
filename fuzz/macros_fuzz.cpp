// Feeds token trees lexed from the input (see macro_input.hpp) to every macro
// of the table through the C entry the bridge calls, and checks the answer:
// it is never missing, it is the same bytes on a second run, and it is either
// a panic that is no fault of the library or tokens that the bridge can
// build (identifiers, punctuation, literals and spans the compiler takes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "fuzz/macro_input.hpp"
#include "macros/entry.hpp"
#include "toolkit/error.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/wire.hpp"

namespace wire = quorvan::toolkit::wire;
using namespace quorvan::toolkit;

namespace {

std::string g_dir;  // the manifest directory: empty but for input.wasm

void cleanup() {
  if (g_dir.empty()) return;
  std::remove((g_dir + "/" + quorvan::fuzz::kInputFile).c_str());
  rmdir(g_dir.c_str());
}

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "macros_fuzz: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      auto x = static_cast<unsigned char>(s[i + k]);
      if ((x >> 6) != 2) return false;
      c = (c << 6) | (x & 0x3f);
    }
    bool overlong = (n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

// Panics that only a fault of the library raises: what the entry makes of a
// stray exception, broken templates, output the wire cannot carry.
bool library_fault(std::string_view message) {
  for (std::string_view p : {"internal error", "out of memory", "quote: ",
                             "the macro built an invalid literal", "malformed macro wire data",
                             "default crate path"}) {
    if (message.substr(0, p.size()) == p) return true;
  }
  return false;
}

std::size_t count_trees(const TokenStream& s) {
  std::size_t n = 0;
  for (const TokenTree& t : s) n += 1 + (t.is_group() ? count_trees(t.stream()) : 0);
  return n;
}

bool fits_u128(std::string_view digits) {
  constexpr std::string_view kMax = "340282366920938463463374607431768211455";
  std::size_t start = digits.find_first_not_of('0');
  if (start == std::string_view::npos) return true;
  digits = digits.substr(start);
  return digits.size() < kMax.size() || (digits.size() == kMax.size() && digits <= kMax);
}

// What the bridge would refuse or panic on while building the output.
void check_tokens(const TokenStream& s, std::size_t inputs, int depth = 0) {
  if (depth > kMaxNestingDepth + 64) fail("output nested past the bound");
  for (const TokenTree& t : s) {
    if (t.origin != 0) {
      if (t.origin > inputs) fail("reference to no input tree");
      continue;  // an input tree, re-emitted whole
    }
    // A located span stands at the input token of its unmarked id.
    if (location_of(t.span) > inputs) fail("span of no input token", t.text);
    switch (t.kind) {
      case TokenKind::Group:
        check_tokens(t.stream(), inputs, depth + 1);
        break;
      case TokenKind::Ident:
        if (!valid_utf8(t.text) || !is_valid_ident(t.text)) fail("invalid identifier", t.text);
        break;
      case TokenKind::Punct:
        if (t.text.size() != 1 ||
            std::string_view("=<>!~+-*/%^&|@.,;:#$?'").find(t.text[0]) == std::string_view::npos) {
          fail("invalid punctuation", t.text);
        }
        break;
      case TokenKind::Literal:
        switch (t.form) {
          case LiteralForm::Str:
            if (!valid_utf8(t.value)) fail("string literal not UTF-8");
            break;
          case LiteralForm::ByteStr:
            break;
          case LiteralForm::Unsuffixed:
            if (!fits_u128(t.text)) fail("integer literal past u128", t.text);
            break;
          case LiteralForm::Verbatim:
          case LiteralForm::Suffixed:
            if (!valid_utf8(t.text) || !valid_utf8(t.value)) fail("literal not UTF-8");
            break;
        }
        break;
    }
  }
}

std::string expand(const std::string& request) {
  std::size_t len = 0;
  std::uint8_t* out = quorvan_macros_expand(reinterpret_cast<const std::uint8_t*>(request.data()),
                                            request.size(), &len);
  if (out == nullptr || len == 0) fail("no response");
  std::string bytes(reinterpret_cast<const char*>(out), len);
  quorvan_macros_free(out);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") +
                        "/quorvan-macros-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make the manifest directory");
  g_dir = pattern;
  std::atexit(cleanup);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto c = quorvan::fuzz::parse_case(data, size);
  if (!c) return -1;  // not kept in the corpus
  auto request = quorvan::fuzz::make_request(*c, g_dir);
  if (!request) fail("cannot write the input file");

  std::string first = expand(*request);
  if (expand(*request) != first) fail("a second run answered other bytes");

  try {
    wire::Request req = wire::decode_request(*request);
    std::size_t inputs = count_trees(req.args) + count_trees(req.item);
    wire::Response r = wire::decode_response(first, req);
    if (auto* message = std::get_if<std::string>(&r)) {
      if (library_fault(*message)) fail("library fault", *message);
    } else {
      check_tokens(std::get<TokenStream>(r), inputs);
    }
  } catch (const Panic& p) {
    fail("malformed response", p.message);
  }
  return 0;
}
