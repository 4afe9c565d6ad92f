// quorvan-expand: expands this library's macro invocations in a Rust source
// file the way the compiler would, and prints the result.
//
//   quorvan-expand [--one-level] [--no-rustfmt] [--manifest-dir DIR] [--rustc VERSION] FILE
//
// Every attribute invocation (`#[contracttype]`, `#[quorvan_sdk::contractimpl(..)]`, ...)
// and function-like invocation (`symbol_short!("abc")`, ...) of the macro table
// is handed to the core through the same C entry that the bridge calls, with
// its tokens encoded on the same wire. The output replaces the invocation;
// invocations that an expansion emits are expanded in turn unless
// `--one-level` is given. The file is read as the compiler reads it (a `#!`
// first line skipped, identifiers NFC-normalised), and the bodies of macro
// definitions are left as written. Compile errors and panics are reported on
// stderr as the compiler reports them, with file, line and column; the exit
// status is 1 when there were any. `--rustc 1.63` expands for that compiler (the forms
// generated for compilers older than current ones); by default, for any
// current one.
// The code is formatted by `rustfmt` when it is on PATH and takes it;
// otherwise, or with `--no-rustfmt`, it is laid out by the toolkit's
// printer.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "macros/lib.hpp"
#include "macros/meta.hpp"
#include "tools/expand/invoke.hpp"
#include "tools/expand/rustfmt.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/literal.hpp"
#include "toolkit/printer.hpp"

namespace {

using quorvan::macros::Invocation;
using quorvan::macros::Macro;
using namespace quorvan::toolkit;

// Passes of chained expansion before the tool gives up on a cycle.
constexpr int kMaxPasses = 64;

struct Diagnostic {
  std::string text;  // the whole report, as printed
};

struct Context {
  std::string file;
  std::vector<SourcePos> positions;  // by span id - 1
  std::optional<std::string> manifest_dir;
  std::uint32_t rustc_minor = quorvan::macros::kRustcLatest;
  std::vector<Diagnostic> diagnostics;
};

std::string location(const Context& cx, SpanId span) {
  std::ostringstream o;
  o << cx.file;
  if (span != kCallSite && span - 1 < cx.positions.size()) {
    const SourcePos& p = cx.positions[span - 1];
    o << ":" << p.line << ":" << p.column;
  }
  return o.str();
}

void report(Context& cx, SpanId span, const std::string& message, const std::string& help = "") {
  std::string text = "error: " + message + "\n  --> " + location(cx, span) + "\n";
  if (!help.empty()) text += "   = help: " + help + "\n";
  cx.diagnostics.push_back({text});
}

// Tokens the core built at the call site get the invocation's own span, so
// that errors in them point at the invocation.
TokenStream at_call_site(const TokenStream& in, SpanId call_site, int depth = 0) {
  TokenStream out;
  out.reserve(in.size());
  for (const TokenTree& t : in) {
    if (t.origin != 0 || depth > kMaxNestingDepth) {
      out.push_back(t);
      continue;
    }
    TokenTree c = t;
    if (c.span == kCallSite) c.span = call_site;
    if (c.is_group()) {
      c.children = std::make_shared<const TokenStream>(at_call_site(t.stream(), call_site, depth + 1));
    }
    out.push_back(std::move(c));
  }
  return out;
}

// A path `a::b::c` (optionally with a leading `::`) starting at `i`; returns
// the index after it and its last segment, or nullopt.
std::optional<std::pair<std::size_t, std::string>> read_path(const TokenStream& s, std::size_t i) {
  std::size_t j = i;
  std::string last;
  auto colons = [&](std::size_t k) {
    return k + 1 < s.size() && s[k].is_punct(':') && s[k].spacing == Spacing::Joint &&
           s[k + 1].is_punct(':');
  };
  if (colons(j)) j += 2;
  while (j < s.size() && s[j].is_ident()) {
    last = s[j].text;
    ++j;
    if (colons(j)) {
      j += 2;
    } else {
      return std::make_pair(j, last);
    }
  }
  return std::nullopt;
}

// The end of a macro definition at `i` (`macro_rules! name {..}`, `macro
// name(..) {..}`, `macro name {..}`), just past its body; `i` when there is
// none.
std::size_t macro_definition_end(const TokenStream& s, std::size_t i) {
  auto delimited = [&](std::size_t k) {
    return k < s.size() && s[k].is_group() && s[k].delimiter != Delimiter::None;
  };
  if (s[i].is_ident("macro_rules")) {
    bool definition = i + 2 < s.size() && s[i + 1].is_punct('!') && s[i + 2].is_ident() &&
                      delimited(i + 3);
    return definition ? i + 4 : i;
  }
  if (s[i].is_ident("macro") && i + 1 < s.size() && s[i + 1].is_ident()) {
    std::size_t j = i + 2;
    if (j < s.size() && s[j].is_group(Delimiter::Parenthesis)) ++j;
    if (j < s.size() && s[j].is_group(Delimiter::Brace)) return j + 1;
  }
  return i;
}

std::optional<Macro> attribute_macro(const TokenTree& bracket, TokenStream& args) {
  const TokenStream& a = bracket.stream();
  auto path = read_path(a, 0);
  if (!path) return std::nullopt;
  auto m = quorvan::macros::macro_from_name(path->second);
  if (!m || !quorvan::macros::is_attribute_macro(*m)) return std::nullopt;
  std::size_t j = path->first;
  args.clear();
  if (j < a.size() && a[j].is_group(Delimiter::Parenthesis)) {
    args = a[j].stream();
    ++j;
  }
  if (j != a.size()) return std::nullopt;
  return m;
}

class Expander {
 public:
  explicit Expander(Context& cx) : cx_(cx) {}

  // One pass over `s`: each invocation found is replaced by its expansion,
  // which is not looked at again in this pass.
  TokenStream pass(const TokenStream& s, int depth = 0) {
    TokenStream out;
    std::size_t i = 0;
    while (i < s.size()) {
      if (std::size_t end = macro_definition_end(s, i); end != i) {
        // A macro definition's body is a template, not code: the compiler
        // expands what it produces where it is used, not the body itself.
        for (; i < end; ++i) out.push_back(s[i]);
        continue;
      }
      if (std::size_t next = try_attribute(s, i, out); next != i) {
        i = next;
        continue;
      }
      if (std::size_t next = try_function_like(s, i, out); next != i) {
        i = next;
        continue;
      }
      const TokenTree& t = s[i];
      if (t.is_group() && depth < kMaxNestingDepth) {
        bool outer = changed_;
        changed_ = false;
        TokenStream inner = pass(t.stream(), depth + 1);
        bool inner_changed = changed_;
        changed_ = outer || inner_changed;
        if (inner_changed) {
          out.push_back(make_group(t.delimiter, std::move(inner), t.span));
        } else {
          out.push_back(t);
        }
      } else {
        out.push_back(t);
      }
      ++i;
    }
    return out;
  }

  bool expanded_any() const { return expanded_; }

 private:
  // Outer attributes from `i`; when one of them is a macro of the table, the
  // item they stand on (up to its first top-level `;` or brace group) is
  // handed to it, with the other attributes left on the item.
  std::size_t try_attribute(const TokenStream& s, std::size_t i, TokenStream& out) {
    std::size_t j = i;
    std::optional<Macro> found;
    std::size_t found_at = 0;
    TokenStream args;
    TokenStream item;
    while (j + 1 < s.size() && s[j].is_punct('#') && s[j + 1].is_group(Delimiter::Bracket)) {
      TokenStream a;
      if (!found) {
        if (auto m = attribute_macro(s[j + 1], a)) {
          found = m;
          found_at = j;
          args = std::move(a);
          j += 2;
          continue;
        }
      }
      item.push_back(s[j]);
      item.push_back(s[j + 1]);
      j += 2;
    }
    if (!found) return i;
    std::size_t end = j;
    while (end < s.size()) {
      const TokenTree& t = s[end];
      ++end;
      if (t.is_punct(';') || t.is_group(Delimiter::Brace)) break;
    }
    for (std::size_t k = j; k < end; ++k) item.push_back(s[k]);
    Invocation inv{*found, std::move(args), std::move(item), cx_.manifest_dir, cx_.rustc_minor};
    run(inv, s[found_at].span, out);
    return end;
  }

  std::size_t try_function_like(const TokenStream& s, std::size_t i, TokenStream& out) {
    if (!(s[i].is_ident() || s[i].is_punct(':'))) return i;
    auto path = read_path(s, i);
    if (!path) return i;
    std::size_t j = path->first;
    auto m = quorvan::macros::macro_from_name(path->second);
    bool invocation = m && !quorvan::macros::is_attribute_macro(*m) && j + 1 < s.size() &&
                      s[j].is_punct('!') && s[j + 1].is_group() &&
                      s[j + 1].delimiter != Delimiter::None;
    if (!invocation) {
      // Copy the whole path so that a later segment is not taken for a
      // path's start.
      for (std::size_t k = i; k < j; ++k) out.push_back(s[k]);
      return j;
    }
    Invocation inv{*m, {}, s[j + 1].stream(), cx_.manifest_dir, cx_.rustc_minor};
    run(inv, s[i].span, out);
    std::size_t end = j + 2;
    // In item or statement position, `name!(...);` ends with its own `;`,
    // which the expansion replaces too.
    bool starts_statement = i == 0 || s[i - 1].is_punct(';') || s[i - 1].is_group(Delimiter::Brace) ||
                            (i >= 2 && s[i - 1].is_group(Delimiter::Bracket) &&
                             (s[i - 2].is_punct('#') || s[i - 2].is_punct('!')));
    if (starts_statement && s[j + 1].delimiter != Delimiter::Brace && end < s.size() &&
        s[end].is_punct(';')) {
      ++end;
    }
    return end;
  }

  void run(const Invocation& inv, SpanId call_site, TokenStream& out) {
    expanded_ = true;
    changed_ = true;
    auto result = quorvan::expand_tool::invoke(inv);
    if (auto* tokens = std::get_if<TokenStream>(&result)) {
      append(out, at_call_site(*tokens, call_site));
    } else {
      report(cx_, call_site, "proc macro panicked",
             "message: " + std::get<std::string>(result));
    }
  }

  Context& cx_;
  bool expanded_ = false;
  // Whether the stream being walked changed: groups whose content did not
  // change are kept as they are.
  bool changed_ = false;
};

// Reports every `::core::compile_error! { "..." }` left in the output.
void collect_errors(Context& cx, const TokenStream& s, int depth = 0) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::size_t end = macro_definition_end(s, i); end != i) {
      i = end - 1;
      continue;
    }
    const TokenTree& t = s[i];
    bool error_call = i + 7 < s.size() && t.is_punct(':') && s[i + 1].is_punct(':') &&
                      s[i + 2].is_ident("core") && s[i + 3].is_punct(':') &&
                      s[i + 4].is_punct(':') && s[i + 5].is_ident("compile_error") &&
                      s[i + 6].is_punct('!') && s[i + 7].is_group() &&
                      s[i + 7].stream().size() == 1;
    if (error_call) {
      auto msg = string_literal_value(s[i + 7].stream()[0].text);
      report(cx, s[i].span, msg ? *msg : s[i + 7].stream()[0].text);
      i += 7;
      continue;
    }
    if (t.is_group() && depth < kMaxNestingDepth) collect_errors(cx, t.stream(), depth + 1);
  }
}

int usage() {
  std::cerr << "usage: quorvan-expand [--one-level] [--no-rustfmt] [--manifest-dir DIR] [--rustc VERSION] FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool one_level = false;
  bool use_rustfmt = true;
  Context cx;
  if (const char* dir = std::getenv("CARGO_MANIFEST_DIR")) cx.manifest_dir = dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--one-level") {
      one_level = true;
    } else if (a == "--no-rustfmt") {
      use_rustfmt = false;
    } else if (a == "--manifest-dir" && i + 1 < argc) {
      cx.manifest_dir = argv[++i];
    } else if (a == "--rustc" && i + 1 < argc) {
      cx.rustc_minor = quorvan::macros::rustc_minor_of(argv[++i]);
      if (cx.rustc_minor == quorvan::macros::kRustcLatest) return usage();
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else if (cx.file.empty()) {
      cx.file = a;
    } else {
      return usage();
    }
  }
  if (cx.file.empty()) return usage();

  std::ifstream in(cx.file, std::ios::binary);
  if (!in) {
    std::cerr << "error: cannot read " << cx.file << "\n";
    return 1;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();

  LexSpans spans;
  spans.positions = &cx.positions;
  spans.first_id = 1;
  auto lexed = lex_file(text, spans);
  if (!lexed) {
    for (const auto& e : lexed.errors()) report(cx, e.start, e.message);
    for (const auto& d : cx.diagnostics) std::cerr << d.text;
    return 1;
  }

  TokenStream tokens = std::move(lexed.value());
  try {
    for (int pass = 0; pass < (one_level ? 1 : kMaxPasses); ++pass) {
      Expander ex(cx);
      TokenStream next = ex.pass(tokens);
      tokens = std::move(next);
      if (!ex.expanded_any()) break;
    }
  } catch (const Panic& p) {
    std::cerr << "error: " << p.message << "\n";
    return 1;
  }

  collect_errors(cx, tokens);
  std::string code = print_pretty(tokens);
  std::optional<std::string> formatted;
  if (use_rustfmt) formatted = quorvan::expand_tool::rustfmt(code);
  if (formatted) {
    std::cout << *formatted;
  } else {
    std::cout << code << "\n";
  }
  for (const auto& d : cx.diagnostics) std::cerr << d.text;
  return cx.diagnostics.empty() ? 0 : 1;
}
