#include "toolkit/syntax.hpp"

namespace quorvan::toolkit {

TokenStream TokenRange::to_stream() const {
  if (empty()) return {};
  return TokenStream(begin(), end());
}

TokenRange range_of(TokenStream tokens) {
  TokenRange r;
  r.end_index = static_cast<std::uint32_t>(tokens.size());
  r.stream = std::make_shared<const TokenStream>(std::move(tokens));
  return r;
}

const TokenTree& TokenRef::unset() {
  static const TokenTree empty;
  return empty;
}

const TokenTree* Path::get_ident() const {
  if (leading_colon || segments.size() != 1) return nullptr;
  const PathSegment& s = segments.front();
  if (s.args_kind != PathArgsKind::None) return nullptr;
  return s.ident.operator->();
}

}  // namespace quorvan::toolkit
