#include "tools/expand/invoke.hpp"

#include <memory>
#include <vector>

#include "macros/entry.hpp"
#include "toolkit/error.hpp"
#include "toolkit/wire.hpp"

namespace quorvan::expand_tool {

namespace {

using namespace toolkit;

// Span ids of the input trees in the wire's preorder (arguments first).
void collect_spans(const TokenStream& s, std::vector<SpanId>& out) {
  std::vector<std::pair<const TokenStream*, std::size_t>> stack{{&s, 0}};
  while (!stack.empty()) {
    auto& [stream, i] = stack.back();
    if (i == stream->size()) {
      stack.pop_back();
      continue;
    }
    const TokenTree& t = (*stream)[i++];
    out.push_back(t.span);
    if (t.is_group()) stack.push_back({&t.stream(), 0});
  }
}

// Tokens the core built carry the wire's span numbers; give them back the
// spans of the trees those numbers stand for.
TokenStream restore_spans(const TokenStream& in, const std::vector<SpanId>& spans, int depth = 0) {
  TokenStream out;
  out.reserve(in.size());
  for (const TokenTree& t : in) {
    if (t.origin != 0) {
      out.push_back(t);
      continue;
    }
    TokenTree c = t;
    // The tool has no hygiene: a span located at an input token is that token's.
    const SpanId at = location_of(c.span);
    if (at != kCallSite && at <= spans.size()) c.span = spans[at - 1];
    if (c.is_group() && depth < kMaxNestingDepth) {
      c.children = std::make_shared<const TokenStream>(restore_spans(t.stream(), spans, depth + 1));
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::variant<TokenStream, std::string> invoke(const macros::Invocation& inv) {
  std::string request = wire::encode_request(static_cast<std::uint8_t>(inv.macro),
                                             inv.manifest_dir, inv.args, inv.item);
  std::size_t len = 0;
  std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)> response(
      quorvan_macros_expand_for_rustc(reinterpret_cast<const std::uint8_t*>(request.data()),
                                      request.size(), inv.rustc_minor, &len),
      quorvan_macros_free);
  if (!response) return std::string("out of memory while expanding the macro");

  // References in the response resolve to the trees as the tool holds them.
  wire::Request original;
  original.macro_index = static_cast<std::uint8_t>(inv.macro);
  original.args = inv.args;
  original.item = inv.item;
  wire::Response r =
      wire::decode_response(std::string_view(reinterpret_cast<const char*>(response.get()), len),
                            original);
  if (auto* message = std::get_if<std::string>(&r)) return *message;
  std::vector<SpanId> spans;
  collect_spans(inv.args, spans);
  collect_spans(inv.item, spans);
  return restore_spans(std::get<TokenStream>(r), spans);
}

}  // namespace quorvan::expand_tool
