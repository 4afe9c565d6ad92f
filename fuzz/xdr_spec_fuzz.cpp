// Decodes arbitrary bytes as a spec section (entries back to back) and checks
// that every entry that decodes re-encodes to exactly the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <variant>
#include <vector>

#include "xdr/xdr.hpp"

namespace xdr = quorvan::xdr;

namespace {

constexpr xdr::Limits kLimits{500, 16777216};

void check(bool ok) {
  if (!ok) std::abort();
}

// Strict and lossy text of a name agree when the strict one succeeds, and
// the lossy one is always well-formed.
template <uint32_t N>
void check_text(const xdr::StringM<N>& s) {
  std::string lossy = s.to_utf8_string_lossy();
  auto lossy_bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(lossy.data()),
                                              lossy.size());
  check(xdr::validate_utf8(lossy_bytes).ok());
  auto strict = s.to_utf8_string();
  if (strict.ok()) {
    check(*strict == lossy);
  } else {
    const auto& e = strict.error();
    check(e.kind() == xdr::ErrorKind::Utf8Error);
    check(e.utf8().valid_up_to < s.size());
    check(xdr::validate_utf8(s.bytes().first(e.utf8().valid_up_to)).ok());
  }
}

void check_names(const xdr::ScSpecEntry& entry) {
  std::visit(
      [](const auto& rec) {
        using T = std::decay_t<decltype(rec)>;
        if constexpr (std::is_same_v<T, xdr::ScSpecFunctionV0>) {
          check_text(rec.name.value);
        } else {
          check_text(rec.name);
          check_text(rec.lib);
        }
      },
      entry.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  xdr::Limited<xdr::SliceReader> reader(xdr::SliceReader(input), kLimits);
  auto it = xdr::read_xdr_iter<xdr::ScSpecEntry>(reader);

  std::vector<uint8_t> reencoded;
  bool failed = false;
  while (auto item = it.next()) {
    if (!item->ok()) {
      // Text and debug forms of every error are total.
      check(!xdr::to_string(item->error()).empty());
      check(!xdr::debug_string(item->error()).empty());
      failed = true;
      break;
    }
    const xdr::ScSpecEntry& entry = item->value();
    auto bytes = xdr::to_xdr(entry, kLimits);
    check(bytes.ok());
    check(bytes->size() % 4 == 0);
    reencoded.insert(reencoded.end(), bytes->begin(), bytes->end());
    check(reencoded.size() <= size);

    // The encoding decodes back to an equal entry.
    xdr::Limited<xdr::SliceReader> again(xdr::SliceReader(*bytes), kLimits);
    auto back = xdr::read_xdr<xdr::ScSpecEntry>(again);
    check(back.ok() && *back == entry);
    check(again.inner.remaining() == 0);

    // A copy is deep and equal.
    xdr::ScSpecEntry copy = entry;
    check(copy == entry);
    check_names(entry);
  }
  // The caller's budget is untouched by the iteration.
  check(reader.limits == kLimits);
  // What decoded is exactly the start of the input; all of it on success.
  check(reencoded.empty() || std::memcmp(reencoded.data(), data, reencoded.size()) == 0);
  if (!failed) check(reencoded.size() == size);
  return 0;
}
