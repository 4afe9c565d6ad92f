// The wire between the bridge (Rust) and the core: how one invocation's
// request and its response are laid out in bytes.
//
// Both directions are flat preorder walks of token trees; a group's content
// follows its opening tag and ends with kEnd, and each stream ends with kEnd
// too, so neither side needs to recurse. Lengths, counts and ids are unsigned
// LEB128 varints. Every stream and group content starts with the number of
// its trees, a hint for reserving room (0 when unknown, never trusted past
// the bytes that remain).
//
// Request (bridge -> core):
//   u8 kWireVersion, u8 macro index,
//   u8 0 | (u8 1, varint len, bytes)         CARGO_MANIFEST_DIR, absent or raw
//   stream of argument tokens, stream of item tokens
// where a stream is: varint count, tokens, kEnd, and an input token is one of
//   kGroup + delimiter, varint count, its tokens, kEnd
//   kIdent, varint len, text                 (raw identifiers with `r#`)
//   kPunctAlone | kPunctJoint, u8 char
//   kLiteral, varint len, source text
// Input trees are numbered in preorder from 1 over both streams (arguments
// first); the number is both the tree's span id and its origin.
//
// Response (core -> bridge):
//   u8 kResponseTokens, stream of output tokens
//   u8 kResponsePanic, varint len, message
// where an output token is one of
//   kRef, varint id                          the input tree of that id, whole
//   kGroup + delimiter, varint span, varint count, its tokens, kEnd
//   kIdent, varint span, varint len, text
//   kPunctAlone | kPunctJoint, varint span, u8 char
//   kLiteral, u8 form, varint span, varint len, payload [, varint len, suffix]
// The literal payload is the value for Str and ByteStr, otherwise the text;
// Suffixed literals add the suffix.
// An output span is 0 for the call site, an input tree's id for its span, or
// an input tree's id with bit 31 set for the call site's resolution at that
// tree's location (kLocatedAt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/token.hpp"

namespace quorvan::toolkit::wire {

inline constexpr std::uint8_t kWireVersion = 1;

// Token tags, shared by both directions (kRef only in responses).
inline constexpr std::uint8_t kEnd = 0;
inline constexpr std::uint8_t kGroup = 1;  // + Delimiter: 1 to 4
inline constexpr std::uint8_t kIdent = 5;
inline constexpr std::uint8_t kPunctAlone = 6;
inline constexpr std::uint8_t kPunctJoint = 7;
inline constexpr std::uint8_t kLiteral = 8;
inline constexpr std::uint8_t kRef = 9;

// Response kinds.
inline constexpr std::uint8_t kResponseTokens = 0;
inline constexpr std::uint8_t kResponsePanic = 1;

// Keeps the content of every kHoldEvery-th level of nesting alive, so that
// destroying a deeply nested stream recurses at most kHoldEvery levels:
// declared before the streams it guards, it lets go (outermost first) only
// after they are gone.
class NestingHolds {
 public:
  static constexpr std::size_t kHoldEvery = 256;

  NestingHolds() = default;
  NestingHolds(NestingHolds&&) = default;
  NestingHolds& operator=(NestingHolds&&) = default;
  NestingHolds(const NestingHolds&) = default;
  NestingHolds& operator=(const NestingHolds&) = default;
  ~NestingHolds() { clear(); }

  void hold(std::shared_ptr<const TokenStream> content) { holds_.push_back(std::move(content)); }
  // Lets go of the holds: those taken last are the outermost.
  void clear() {
    while (!holds_.empty()) holds_.pop_back();
  }

 private:
  std::vector<std::shared_ptr<const TokenStream>> holds_;
};

// One decoded request: the macro's index in the table, CARGO_MANIFEST_DIR and
// the two token streams, every tree with span id and origin set. Streams
// moved out of it must die before it does (see NestingHolds).
struct Request {
  NestingHolds holds;
  std::uint8_t macro_index = 0;
  std::optional<std::string> manifest_dir;
  TokenStream args;
  TokenStream item;
};

// Reads a request. Malformed bytes (a fault of the bridge, never of the user)
// are a panic naming the problem.
Request decode_request(std::string_view bytes);

// Writes a request as the bridge does: the trees' span ids and origins are
// ignored and renumbered in preorder. Used by tools and tests that drive the
// entry without the compiler.
std::string encode_request(std::uint8_t macro_index, const std::optional<std::string>& manifest_dir,
                           const TokenStream& args, const TokenStream& item);

// Writes the response of a finished expansion. Trees with an origin go as
// references to that input tree, unless `by_reference` is false; all others
// are written out. A literal whose text the compiler would not take as one
// literal is a panic naming it.
std::string encode_tokens_response(const TokenStream& tokens, bool by_reference = true);

// Writes the response of an expansion that panicked.
std::string encode_panic_response(std::string_view message);

// A decoded response: the output tokens, or a panic's message.
using Response = std::variant<TokenStream, std::string>;

// Reads a response against the request it answers: a reference becomes the
// referenced input tree of `request` (with its origin). Malformed bytes are a
// panic. Deeply nested output is held in `request.holds`.
Response decode_response(std::string_view bytes, Request& request);

}  // namespace quorvan::toolkit::wire
