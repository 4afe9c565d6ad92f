// Runs arbitrary bytes through the import road twice: as a whole module
// (section walker, spec reader, source generation) and as the body of a spec
// section inside a well-formed module (decoder and source generation). Each
// run ends in tokens, an error value, or a panic of the expansion; anything
// else (a crash, a sanitizer report, a broken invariant) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "spec/read.hpp"
#include "spec_codegen/lib.hpp"
#include "toolkit/error.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/printer.hpp"
#include "toolkit/sha256.hpp"
#include "toolkit/wasm.hpp"

namespace {

using namespace quorvan;
using Kind = spec_codegen::GenerateFromFileError::Kind;

void check(bool ok) {
  if (!ok) std::abort();
}

// The walker's sections lie inside the module, in order, without overlap.
void walk(std::span<const std::uint8_t> module) {
  toolkit::WasmReader reader(module);
  toolkit::WasmSection s;
  std::size_t end = 8;
  toolkit::WasmStep step;
  while ((step = reader.next(s)) == toolkit::WasmStep::Section) {
    check(s.offset == end);
    check(s.contents.data() >= module.data() + s.offset + 2);
    end = static_cast<std::size_t>(s.contents.data() + s.contents.size() - module.data());
    check(end <= module.size());
    if (s.is_custom()) {
      check(s.data.data() + s.data.size() == s.contents.data() + s.contents.size());
      check(reinterpret_cast<const std::uint8_t*>(s.name.data()) + s.name.size() == s.data.data());
    }
  }
  if (step == toolkit::WasmStep::End) check(end == module.size());
  if (step == toolkit::WasmStep::Error) {
    check(!reader.error().message.empty());
    check(reader.error().offset <= module.size());
    check(reader.next(s) == toolkit::WasmStep::Error);
  }
}

// Generates from `module`; printed tokens lex back.
void generate(std::span<const std::uint8_t> module) {
  const std::string digest = toolkit::sha256_hex(module);
  std::optional<spec_codegen::GenerateResult> result;
  try {
    result.emplace(spec_codegen::generate_from_wasm(module, "m.wasm", std::nullopt));
  } catch (const toolkit::Panic& p) {
    check(!p.message.empty());
    return;
  }
  auto spec = spec::from_wasm(module);
  if (!*result) {
    const auto& e = result->error();
    check(e.kind == Kind::GetSpec);
    check(!spec.ok() && spec.error().kind == e.spec.kind);
    check(spec_codegen::to_string(e) == "getting contract spec: " + spec::to_string(e.spec));
  } else {
    check(spec.ok());
    auto text = toolkit::print(**result);
    check(text.find(digest) != std::string::npos);
    check(toolkit::lex(text).ok());
  }
  // A digest that is not the module's stops before the module is read.
  std::string wrong = digest;
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  auto mismatch = spec_codegen::generate_from_wasm(module, "m.wasm", wrong);
  check(!mismatch && mismatch.error().kind == Kind::VerifySha256 &&
        mismatch.error().expected == digest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  walk(input);
  generate(input);

  // The same bytes as the spec section of a module.
  std::vector<std::uint8_t> module = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00, 0x00};
  std::vector<std::uint8_t> contents = {14, 'c', 'o', 'n', 't', 'r', 'a', 'c',
                                        't', 's', 'p', 'e', 'c', 'v', '0'};
  contents.insert(contents.end(), input.begin(), input.end());
  for (std::size_t n = contents.size();;) {
    std::uint8_t b = n & 0x7F;
    n >>= 7;
    module.push_back(n ? (b | 0x80) : b);
    if (!n) break;
  }
  module.insert(module.end(), contents.begin(), contents.end());
  auto raw = spec::raw_from_wasm(module);
  check(raw.ok() && *raw == std::vector<std::uint8_t>(input.begin(), input.end()));
  generate(module);
  return 0;
}
