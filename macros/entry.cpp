/*
 * Carries one macro invocation across a C boundary: request bytes are decoded, expanded and
 * encoded again, then copied into a malloc buffer that the caller hands back to be freed. The two
 * expanding functions share this path and differ only in the compiler minor version they pass
 * down. A failure while decoding or expanding becomes a panic response, so the caller gets bytes
 * to decode in that case too.
 */
#include "macros/entry.hpp"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "macros/lib.hpp"
#include "macros/meta.hpp"
#include "toolkit/error.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::macros {
namespace {

std::string run(const std::uint8_t* request, std::size_t len, std::uint32_t rustc_minor) {
  namespace wire = toolkit::wire;
  wire::Request req =
      wire::decode_request(std::string_view(reinterpret_cast<const char*>(request), len));
  // The index comes straight from the request and must be in range before the cast to `Macro`; 200
  // ends as the message "unknown macro index 200".
  if (req.macro_index >= kMacroCount) {
    toolkit::panic("unknown macro index " + std::to_string(req.macro_index));
  }
  Invocation inv;
  inv.macro = static_cast<Macro>(req.macro_index);
  inv.args = std::move(req.args);
  inv.item = std::move(req.item);
  inv.manifest_dir = std::move(req.manifest_dir);
  inv.rustc_minor = rustc_minor;
  // `req` (holding the nesting of the input) outlives `inv` and the output.
  return wire::encode_tokens_response(expand(inv));
}

std::string respond(const std::uint8_t* request, std::size_t len,
                    std::uint32_t rustc_minor) noexcept {
  // The handlers of the inner try build strings and can run out of memory themselves. Without the
  // outer try that second exception would leave a noexcept function and terminate the process.
  try {
    try {
      return run(request, len, rustc_minor);
    } catch (const toolkit::Panic& p) {
      return toolkit::wire::encode_panic_response(p.message);
    } catch (const std::bad_alloc&) {
      return toolkit::wire::encode_panic_response("out of memory while expanding the macro");
    } catch (const std::exception& e) {
      return toolkit::wire::encode_panic_response(std::string("internal error: ") + e.what());
    } catch (...) {
      return toolkit::wire::encode_panic_response("internal error: unknown exception");
    }
  } catch (...) {
    // Only reached when even the panic response cannot be built.
    return std::string();
  }
}

}  // namespace
}  // namespace quorvan::macros

namespace {

std::uint8_t* to_buffer(const std::string& out, std::size_t* response_len) {
  *response_len = 0;
  // `respond` gives an empty string when no response could be built, which the caller sees as null
  // with length 0.
  if (out.empty()) return nullptr;
  auto* buf = static_cast<std::uint8_t*>(std::malloc(out.size()));
  if (buf == nullptr) return nullptr;
  std::memcpy(buf, out.data(), out.size());
  *response_len = out.size();
  return buf;
}

}  // namespace

extern "C" std::uint8_t* quorvan_macros_expand(const std::uint8_t* request, std::size_t len,
                                               std::size_t* response_len) {
  // The compiler that loads the library is the one that built it.
  return to_buffer(quorvan::macros::respond(request, len, quorvan::macros::builtin_rustc_minor()),
                   response_len);
}

extern "C" std::uint8_t* quorvan_macros_expand_for_rustc(const std::uint8_t* request,
                                                         std::size_t len, std::uint32_t rustc_minor,
                                                         std::size_t* response_len) {
  return to_buffer(quorvan::macros::respond(request, len, rustc_minor), response_len);
}

extern "C" void quorvan_macros_free(std::uint8_t* response) { std::free(response); }
