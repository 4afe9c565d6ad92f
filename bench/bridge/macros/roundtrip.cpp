// The benchmark's C entry: the entry route without an expansion. The item is
// decoded and answered either unchanged (every tree by reference, as a macro
// that re-emits its item does) or written out in full (every tree built anew
// by the bridge, the worst case).
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/error.hpp"
#include "toolkit/wire.hpp"

extern "C" __attribute__((visibility("default"))) std::uint8_t* quorvan_bench_roundtrip(
    const std::uint8_t* request, std::size_t len, std::size_t* response_len, int rebuild) {
  std::string out;
  try {
    namespace wire = quorvan::toolkit::wire;
    wire::Request req = wire::decode_request(std::string_view(reinterpret_cast<const char*>(request), len));
    out = wire::encode_tokens_response(req.item, /*by_reference=*/rebuild == 0);
  } catch (const quorvan::toolkit::Panic& p) {
    out = quorvan::toolkit::wire::encode_panic_response(p.message);
  } catch (...) {
    out = quorvan::toolkit::wire::encode_panic_response("benchmark entry failed");
  }
  auto* buf = static_cast<std::uint8_t*>(std::malloc(out.size()));
  std::memcpy(buf, out.data(), out.size());
  *response_len = out.size();
  return buf;
}
