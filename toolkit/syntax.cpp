/*
 * Builds the counted owners behind stream handles, copies token runs out and recognises
 * single-name paths. The stream pointer aims into the heap-held owner, so it stays valid as
 * handles are copied or moved.
 */
#include "toolkit/syntax.hpp"

namespace quorvan::toolkit {

TokenStream TokenRange::to_stream() const {
  if (empty()) return {};
  return TokenStream(begin(), end());
}

StreamRef StreamRef::copy_of(const TokenStream& tokens) {
  StreamRef r;
  r.owner_ = new Owner;
  r.owner_->own = tokens;
  r.stream_ = &r.owner_->own;
  return r;
}

StreamRef StreamRef::owning(TokenStream tokens) {
  StreamRef r;
  r.owner_ = new Owner;
  r.owner_->own = std::move(tokens);
  r.stream_ = &r.owner_->own;
  return r;
}

StreamRef StreamRef::shared(std::shared_ptr<const TokenStream> tokens) {
  StreamRef r;
  r.owner_ = new Owner;
  // Taken before the move below, which leaves `tokens` null.
  r.stream_ = tokens.get();
  r.owner_->shared = std::move(tokens);
  return r;
}

void StreamRef::destroy(Owner* o) { delete o; }

TokenRange range_of(TokenStream tokens) {
  TokenRange r;
  // The size must be read before `tokens` is moved into the handle.
  r.end_index = static_cast<std::uint32_t>(tokens.size());
  r.stream = StreamRef::owning(std::move(tokens));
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
