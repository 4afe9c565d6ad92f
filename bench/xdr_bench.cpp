// Decode and encode speed of a 1 MiB spec section of mixed entries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "xdr/xdr.hpp"

namespace xdr = quorvan::xdr;
using D = xdr::ScSpecTypeDef;

namespace {

// The section is built, decoded and encoded under this one set of limits, so what section() could
// encode is also what the timed loops work with.
constexpr xdr::Limits kLimits{500, 16777216};

// N appears only in the result type, so each caller has to name it. The result is unwrapped
// directly: pass only texts that StringM<N> accepts.
template <uint32_t N>
xdr::StringM<N> text(const std::string& s) {
  return xdr::StringM<N>::try_from(std::string_view(s)).value();
}

// T must be named as well as N, since it cannot be deduced from a braced list. The vector is taken
// by value and moved on, which spares a second copy of the elements.
template <class T, uint32_t N>
xdr::VecM<T, N> list(std::vector<T> v) {
  return xdr::VecM<T, N>::try_from(std::move(v)).value();
}

// One entry of each kind in turn, with documentation, nested types and
// names of typical lengths.
xdr::ScSpecEntry make_entry(size_t i) {
  const std::string n = std::to_string(i);
  // The kinds repeat every five entries, and the index in the name keeps entries of one kind
  // apart: entry 1 is `Config1`, entry 6 is `Config6`.
  switch (i % 5) {
    case 0: {
      xdr::ScSpecFunctionV0 f;
      f.doc = text<1024>("Transfers an amount from one account to another and returns the new balance.");
      f.name = *xdr::ScSymbol::try_from("transfer_" + n);
      f.inputs = list<xdr::ScSpecFunctionInputV0, 10>({
          {{}, text<30>("from"), D::Address{}},
          {{}, text<30>("to"), D::Address{}},
          {{}, text<30>("amount"), D::I128{}},
          {{}, text<30>("memo"), D::make_option(D::String{})},
      });
      // The error type is only a reference by name. Generated error enums are called `Error4`,
      // `Error9` and so on, and nothing here resolves the reference.
      f.outputs = list<D, 1>({D::make_result(D::I128{}, D::make_udt(text<60>("Error")))});
      return xdr::ScSpecEntry{std::move(f)};
    }
    case 1: {
      xdr::ScSpecUdtStructV0 s{text<1024>("Configuration of the pool."), {}, text<60>("Config" + n), {}};
      // The fields cover plain types as well as a vector, a map and a tuple, so decoding has to
      // recurse into type definitions.
      s.fields = list<xdr::ScSpecUdtStructFieldV0, 40>({
          {{}, text<30>("admin"), D::Address{}},
          {{}, text<30>("fee_bps"), D::U32{}},
          {{}, text<30>("tokens"), D::make_vec(D::make_bytes_n(32))},
          {{}, text<30>("weights"), D::make_map(D::Symbol{}, D::U64{})},
          {{}, text<30>("window"), D::make_tuple(list<D, 12>({D::Timepoint{}, D::Duration{}}))},
      });
      return xdr::ScSpecEntry{std::move(s)};
    }
    case 2: {
      xdr::ScSpecUdtUnionV0 u{{}, {}, text<60>("DataKey" + n), {}};
      // Mixes a case without values with cases that carry one and two, so both arms of the case
      // union are exercised.
      u.cases = list<xdr::ScSpecUdtUnionCaseV0, 50>({
          {xdr::ScSpecUdtUnionCaseVoidV0{{}, text<60>("Admin")}},
          {xdr::ScSpecUdtUnionCaseTupleV0{{}, text<60>("Balance"), list<D, 12>({D::Address{}})}},
          {xdr::ScSpecUdtUnionCaseTupleV0{
              {}, text<60>("Allowance"), list<D, 12>({D::Address{}, D::Address{}})}},
      });
      return xdr::ScSpecEntry{std::move(u)};
    }
    case 3: {
      xdr::ScSpecUdtEnumV0 e{{}, {}, text<60>("Status" + n), {}};
      e.cases = list<xdr::ScSpecUdtEnumCaseV0, 50>(
          {{{}, text<60>("Active"), 0}, {{}, text<60>("Paused"), 1}, {{}, text<60>("Closed"), 2}});
      return xdr::ScSpecEntry{std::move(e)};
    }
    default: {
      xdr::ScSpecUdtErrorEnumV0 e{{}, {}, text<60>("Error" + n), {}};
      // Only the first case has documentation; the others encode an empty text.
      e.cases = list<xdr::ScSpecUdtErrorEnumCaseV0, 50>({
          {text<1024>("The caller is not allowed."), text<60>("Unauthorized"), 1},
          {{}, text<60>("InsufficientBalance"), 2},
          {{}, text<60>("Overflow"), 3},
      });
      return xdr::ScSpecEntry{std::move(e)};
    }
  }
}

// `bytes` is the encoding of `entries` in order, joined without separators. The benchmarks rely on
// this when they compare their counts and sizes with it.
struct Section {
  std::vector<xdr::ScSpecEntry> entries;
  std::vector<uint8_t> bytes;
};

// Built on the first call and then shared. Both benchmarks call it before their timed loop, so
// building is not measured.
const Section& section() {
  static const Section s = [] {
    Section out;
    // The size is tested before each entry is added, so the section ends with a whole entry, at or
    // just past 1,048,576 bytes.
    for (size_t i = 0; out.bytes.size() < (1u << 20); ++i) {
      out.entries.push_back(make_entry(i));
      auto b = xdr::to_xdr(out.entries.back(), kLimits).value();
      out.bytes.insert(out.bytes.end(), b.begin(), b.end());
    }
    return out;
  }();
  return s;
}

void BM_DecodeSection(benchmark::State& state) {
  const auto& s = section();
  for (auto _ : state) {
    // Reading uses the reader up, so each iteration starts a new one at the first byte.
    xdr::Limited<xdr::SliceReader> r(xdr::SliceReader(s.bytes), kLimits);
    auto it = xdr::read_xdr_iter<xdr::ScSpecEntry>(r);
    size_t n = 0;
    while (auto item = it.next()) {
      if (!item->ok()) state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(item->value());
      ++n;
    }
    // An iterator that ended early without an error would look fast; comparing the count exposes
    // it.
    if (n != s.entries.size()) state.SkipWithError("entry count differs");
  }
  // Each iteration covers the whole section, so the total is iterations times its size, from which
  // the library derives bytes per second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
  state.counters["entries"] = double(s.entries.size());
}
BENCHMARK(BM_DecodeSection)->Unit(benchmark::kMillisecond);

void BM_EncodeSection(benchmark::State& state) {
  const auto& s = section();
  for (auto _ : state) {
    size_t total = 0;
    for (const auto& e : s.entries) {
      auto b = xdr::to_xdr(e, kLimits);
      if (!b.ok()) state.SkipWithError("encode failed");
      total += b->size();
      benchmark::DoNotOptimize(b->data());
    }
    // The same entries under the same limits must add up to the size of the section; another total
    // means the encoder left out or added bytes.
    if (total != s.bytes.size()) state.SkipWithError("size differs");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.bytes.size()));
}
BENCHMARK(BM_EncodeSection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
