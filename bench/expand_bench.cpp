// The core's side of expanding contract types: 100 generated types (20 each
// of named-field structs, tuple structs, union enums, integer enums and error
// enums, eight fields or cases each, as bench/bridge/types generates them),
// each request decoded, parsed, derived and its answer encoded through the C
// entry the bridge calls. Counters report output bytes and items per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "macros/entry.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/wire.hpp"

namespace {

using namespace quorvan::toolkit;

const char* const kFieldTypes[8] = {"u32",         "i64",  "Address",   "Vec<u32>",
                                    "Map<Symbol, i128>", "Option<u64>", "bool", "BytesN<32>"};

std::string types_text() {
  std::string s;
  for (int i = 0; i < 20; ++i) {
    std::string k = std::to_string(i);
    s += "/// A record.\n#[contracttype] pub struct Record" + k + " {\n";
    for (int f = 0; f < 8; ++f) {
      s += "    /// Field " + std::to_string(f) + ".\n    pub field_" + std::to_string(f) + ": " +
           kFieldTypes[f] + ",\n";
    }
    s += "}\n#[contracttype] pub struct Tuple" + k + "(";
    for (int f = 0; f < 8; ++f) s += std::string(f ? ", " : "") + kFieldTypes[f];
    s += ");\n#[contracttype] pub enum Choice" + k + " {\n";
    for (int c = 0; c < 8; ++c) {
      std::string n = std::to_string(c);
      s += c % 2 == 0 ? "    Unit" + n + ",\n"
                      : "    Holds" + n + "(" + kFieldTypes[c] + ", u32),\n";
    }
    s += "}\n#[contracttype] pub enum Level" + k + " {\n";
    for (int c = 0; c < 8; ++c) {
      s += "    Level" + std::to_string(c) + " = " + std::to_string(c * 3 + 1) + ",\n";
    }
    s += "}\n#[contracterror] pub enum Fault" + k + " {\n";
    for (int c = 0; c < 8; ++c) {
      s += "    Fault" + std::to_string(c) + " = " + std::to_string(c + 1) + ",\n";
    }
    s += "}\n";
  }
  return s;
}

// One request per `#[contracttype]` / `#[contracterror]` item; other
// attributes (docs) stay with the item, which ends with its first brace group
// or `;`.
std::vector<std::string> requests() {
  auto lexed = lex(types_text());
  if (!lexed.ok()) std::abort();
  const TokenStream& ts = *lexed;
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < ts.size()) {
    TokenStream item;
    int index = -1;
    while (i + 1 < ts.size() && ts[i].is_punct('#') && ts[i + 1].is_group(Delimiter::Bracket)) {
      const TokenStream& attr = ts[i + 1].stream();
      if (attr.size() == 1 && attr[0].is_ident("contracttype")) {
        index = 7;
      } else if (attr.size() == 1 && attr[0].is_ident("contracterror")) {
        index = 8;
      } else {
        item.push_back(ts[i]);
        item.push_back(ts[i + 1]);
      }
      i += 2;
    }
    if (index < 0) std::abort();
    while (i < ts.size()) {
      const TokenTree& t = ts[i++];
      item.push_back(t);
      if (t.is_group(Delimiter::Brace) || t.is_punct(';')) break;
    }
    out.push_back(wire::encode_request(static_cast<std::uint8_t>(index), std::nullopt, {}, item));
  }
  return out;
}

void BM_ExpandTypes(benchmark::State& state) {
  std::vector<std::string> reqs = requests();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& r : reqs) {
      std::size_t len = 0;
      std::uint8_t* out =
          quorvan_macros_expand(reinterpret_cast<const std::uint8_t*>(r.data()), r.size(), &len);
      if (out == nullptr || out[0] != wire::kResponseTokens) std::abort();
      bytes += len;
      quorvan_macros_free(out);
    }
  }
  state.counters["items/s"] = benchmark::Counter(
      static_cast<double>(reqs.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["bytes/s"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ExpandTypes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
