// Deeply nested types through every macro that reads types, by the C entry
// as the bridge calls it: at the parser's bound each walk over the parsed
// item (type mapping, derivations, spec encoding, printing) finishes, and one
// level more is the nesting error; none of them crashes.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "macros/entry.hpp"
#include "macros/lib.hpp"
#include "toolkit/error.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/test_support.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::macros {
namespace {

using toolkit::Delimiter;
using toolkit::TokenStream;
namespace wire = toolkit::wire;

TokenStream tokens(std::string_view text) { return toolkit::test_support::lex_with_ids(text); }

// `levels` levels of one kind around `u32`.
TokenStream vecs(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "Vec<";
  text += "u32";
  text.append(static_cast<std::size_t>(levels), '>');
  return tokens(text);
}
TokenStream options(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "Option<";
  text += "u32";
  text.append(static_cast<std::size_t>(levels), '>');
  return tokens(text);
}
TokenStream tuples(int levels) {
  TokenStream t = tokens("u32");
  for (int i = 0; i < levels; ++i) {
    t.push_back(toolkit::make_punct(','));
    t = {toolkit::make_group(Delimiter::Parenthesis, t)};
  }
  return t;
}
TokenStream refs(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "&";
  return tokens(text + "u32");
}

struct Outcome {
  std::vector<std::string> errors;
  std::string panic;
};

// Runs the invocation through the C entry.
Outcome run(Macro m, std::string_view args, const TokenStream& item) {
  std::string request =
      wire::encode_request(static_cast<std::uint8_t>(m), std::string("/m"), tokens(args), item);
  wire::Request req = wire::decode_request(request);
  std::size_t len = 0;
  std::uint8_t* p = quorvan_macros_expand(reinterpret_cast<const std::uint8_t*>(request.data()),
                                          request.size(), &len);
  EXPECT_NE(p, nullptr);
  std::string bytes(reinterpret_cast<char*>(p), len);
  quorvan_macros_free(p);
  wire::Response r = wire::decode_response(bytes, req);
  Outcome o;
  if (const std::string* panic = std::get_if<std::string>(&r)) {
    o.panic = *panic;
    return o;
  }
  const TokenStream& out = std::get<TokenStream>(r);
  for (std::size_t i = 0; i + 2 < out.size(); ++i) {
    if (out[i].is_ident("compile_error")) o.errors.push_back(out[i + 2].stream()[0].value);
  }
  return o;
}

struct Site {
  const char* name;
  Macro macro;
  const char* args;
  const char* item;  // `$t`: the deep type
};

const Site kSites[] = {
    {"contracttype field", Macro::contracttype, "", "pub struct S { pub a: $t }"},
    {"contracttype field, not exported", Macro::contracttype, "export = false",
     "pub struct S { pub a: $t }"},
    {"contracttype tuple field", Macro::contracttype, "export = false", "pub struct S(pub $t);"},
    {"contracttype variant", Macro::contracttype, "export = false", "pub enum E { A($t) }"},
    {"contractimpl parameter", Macro::contractimpl, "",
     "impl C { pub fn f(env: Env, a: $t) {} }"},
    {"contractimpl result", Macro::contractimpl, "", "impl C { pub fn f(env: Env) -> $t {} }"},
    {"contractspecfn parameter", Macro::contractspecfn, "name = \"C\"",
     "impl C { pub fn f(a: $t) {} }"},
    {"contractclient parameter", Macro::contractclient, "name = \"C\"",
     "trait T { fn f(env: Env, a: $t); }"},
    {"contract field", Macro::contract, "", "struct C { a: $t }"},
};

// Mapped into a spec entry, a type that nests past the encoder's budget
// stops with the encoder's panic.
bool in_spec(const Site& s) {
  return s.macro == Macro::contractimpl || s.macro == Macro::contractspecfn ||
         (s.macro == Macro::contracttype && std::string_view(s.args).empty());
}

TEST(Nesting, AtTheBoundEveryMacroFinishesAndPastItReportsTheError) {
  using Make = TokenStream (*)(int);
  const struct {
    const char* kind;
    Make make;
    bool mapped;  // a type the spec takes
  } kinds[] = {{"Vec", vecs, true}, {"Option", options, true}, {"tuple", tuples, true},
               {"reference", refs, false}};
  for (const auto& k : kinds) {
    for (const Site& s : kSites) {
      const std::string what = std::string(k.kind) + " in " + s.name;
      Outcome at = run(s.macro, s.args, toolkit::quote(s.item, {{"t", k.make(1000)}}));
      for (const std::string& e : at.errors) EXPECT_NE(e, toolkit::kNestingTooDeep) << what;
      if (!at.panic.empty()) {
        EXPECT_TRUE(in_spec(s) && k.mapped) << what << ": " << at.panic;
        EXPECT_EQ(at.panic, "called `Result::unwrap()` on an `Err` value: DepthLimitExceeded")
            << what;
      }
      Outcome past = run(s.macro, s.args, toolkit::quote(s.item, {{"t", k.make(1001)}}));
      EXPECT_EQ(past.panic, "") << what;
      EXPECT_EQ(past.errors, std::vector<std::string>{toolkit::kNestingTooDeep}) << what;
    }
  }
}

}  // namespace
}  // namespace quorvan::macros
