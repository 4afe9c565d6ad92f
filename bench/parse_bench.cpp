// Parser throughput: a large generated impl block and a long struct, parsed
// and printed back. Counters report input trees (groups and their content,
// all levels) per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "toolkit/lexer.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/printer.hpp"

namespace {

using namespace quorvan::toolkit;

// A group counts as one tree plus all the trees inside it, so `f(a, b)` gives 5: `f`, the group,
// `a`, `,` and `b`. An empty stream gives 0.
std::size_t count_trees(const TokenStream& ts) {
  std::size_t n = 0;
  for (const TokenTree& t : ts) {
    ++n;
    if (t.is_group()) n += count_trees(t.stream());
  }
  return n;
}

// An impl block of `n` methods with the parameter, result and generic forms
// contracts use.
std::string impl_text(int n) {
  std::string s = "#[contractimpl]\nimpl<'a, T: Clone + Send> Contract for Token<'a, T> where T: Into<u32> {\n";
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    // The remainder picks the form and `k` keeps the method names distinct; for n = 1000 each of
    // the four forms appears 250 times.
    switch (i % 4) {
      case 0:
        s += "    /// Moves an amount.\n    pub fn transfer" + k +
             "(env: Env, from: Address, to: Address, amount: i128) -> Result<(), Error> "
             "{ from.require_auth(); Ok(()) }\n";
        break;
      case 1:
        // The result type closes three generic lists in a row, so the parser has to end one level
        // per `>` here.
        s += "    pub fn balance" + k +
             "(env: &Env, id: Address) -> Option<Map<Symbol, Vec<(u32, BytesN<32>)>>> "
             "{ None }\n";
        break;
      case 2:
        s += "    fn helper" + k +
             "<'b, U: AsRef<[u8]> + ?Sized>(&'b mut self, (a, b): (u8, u16), mut x: &'b U) -> "
             "impl Iterator<Item = &'b u8> + 'b where U: 'b { x.as_ref().iter() }\n";
        break;
      default:
        // The result type opens with two adjacent `<`: a generic list whose first argument is a
        // qualified path.
        s += "    #[inline]\n    pub(crate) const fn cfg" + k +
             "() -> ::quorvan_sdk::Vec<<T as Trait>::Assoc> { todo!() }\n";
        break;
    }
  }
  s += "}\n";
  return s;
}

// Three field forms take turns, so n = 3000 gives 1000 of each: a plain type, a documented nested
// generic and an array with restricted visibility.
std::string struct_text(int n) {
  std::string s = "#[contracttype]\n#[derive(Clone, Debug)]\npub struct Long<T> {\n";
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    switch (i % 3) {
      case 0: s += "    pub field" + k + ": u32,\n"; break;
      case 1: s += "    /// Docs.\n    pub field" + k + ": Vec<Map<Symbol, Option<T>>>,\n"; break;
      default: s += "    pub(crate) field" + k + ": [u8; 32],\n"; break;
    }
  }
  s += "}\n";
  return s;
}

// Called before the timed loop, so lexing is not part of any figure. A text that does not lex ends
// the program, since a benchmark over it would measure nothing useful.
TokenStream lexed(const std::string& text) {
  auto r = lex(text);
  if (!r.ok()) std::abort();
  return *r;
}

template <class F>
void run(benchmark::State& state, const TokenStream& ts, F f) {
  // DoNotOptimize makes the result of `f` count as used; without it the compiler could drop work
  // whose result nobody reads.
  for (auto _ : state) benchmark::DoNotOptimize(f(ts));
  // kIsRate divides the total by the elapsed time. Trees are counted once, after the loop, because
  // every iteration gets the same stream.
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(count_trees(ts)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_ParseImpl(benchmark::State& state) {
  TokenStream ts = lexed(impl_text(static_cast<int>(state.range(0))));
  // The item count only gives the loop a value to keep. The parsed tree is local to the lambda, so
  // the time also covers destroying it.
  run(state, ts, [](const TokenStream& t) {
    auto r = parse_impl(t);
    if (!r.ok()) std::abort();
    return r->items.size();
  });
}

// Parses anew in each iteration, so the cost of to_tokens alone is roughly the difference from
// BM_ParseImpl at the same argument.
void BM_ParseAndPrintImpl(benchmark::State& state) {
  TokenStream ts = lexed(impl_text(static_cast<int>(state.range(0))));
  run(state, ts, [](const TokenStream& t) {
    auto r = parse_impl(t);
    if (!r.ok()) std::abort();
    return to_tokens(*r).size();
  });
}

// Adds rendering the tokens as text to the work of BM_ParseAndPrintImpl.
void BM_ParseAndPrintImplText(benchmark::State& state) {
  TokenStream ts = lexed(impl_text(static_cast<int>(state.range(0))));
  run(state, ts, [](const TokenStream& t) {
    auto r = parse_impl(t);
    if (!r.ok()) std::abort();
    return print(to_tokens(*r)).size();
  });
}

void BM_ParseStruct(benchmark::State& state) {
  TokenStream ts = lexed(struct_text(static_cast<int>(state.range(0))));
  run(state, ts, [](const TokenStream& t) {
    auto r = parse_struct(t);
    if (!r.ok()) std::abort();
    return r->fields.fields.size();
  });
}

void BM_ParseAndPrintStruct(benchmark::State& state) {
  TokenStream ts = lexed(struct_text(static_cast<int>(state.range(0))));
  run(state, ts, [](const TokenStream& t) {
    auto r = parse_struct(t);
    if (!r.ok()) std::abort();
    return to_tokens(*r).size();
  });
}

// Arg becomes state.range(0), the number of generated methods or fields. Keep it equal within each
// group, or the figures can no longer be subtracted from each other.
BENCHMARK(BM_ParseImpl)->Arg(1000);
BENCHMARK(BM_ParseAndPrintImpl)->Arg(1000);
BENCHMARK(BM_ParseAndPrintImplText)->Arg(1000);
BENCHMARK(BM_ParseStruct)->Arg(3000);
BENCHMARK(BM_ParseAndPrintStruct)->Arg(3000);

}  // namespace

BENCHMARK_MAIN();
