/*
 * Encodes and decodes the requests and responses that carry token trees as flat bytes. `Reader`
 * checks bounds as it consumes input, and `read_stream` rebuilds nested groups with an explicit
 * stack, leaving the token layouts to callbacks. Input trees get ids by their preorder position
 * over arguments and then item; `encode_tokens_response` can send such an id in place of a tree,
 * and `decode_response` finds it by walking the same request in the same order. A change to a
 * token's layout therefore has to be made in both its writer and its reader. Malformed bytes end
 * in `malformed`, which panics.
 */
#include "toolkit/wire.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "toolkit/error.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/literal.hpp"

namespace quorvan::toolkit::wire {

namespace {

// Being noreturn lets `varint` end in this call without returning a value.
[[noreturn]] void malformed(const char* what) {
  panic(std::string("malformed macro wire data: ") + what);
}

// A bounds-checked cursor over borrowed bytes: `bytes()` returns a view into the input, so callers
// copy whatever has to outlive it.
class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(p_ + bytes.size()) {}

  bool at_end() const { return p_ == end_; }

  std::uint8_t byte() {
    if (p_ == end_) malformed("unexpected end");
    return *p_++;
  }

  std::uint64_t varint() {
    std::uint64_t v = 0;
    // The shift runs from 0 to 63 in steps of 7, so ten bytes is the limit.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      v |= std::uint64_t(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    malformed("varint too long");
  }

  std::uint32_t u32() {
    std::uint64_t v = varint();
    if (v > std::numeric_limits<std::uint32_t>::max()) malformed("number out of range");
    return static_cast<std::uint32_t>(v);
  }

  // A count hint, capped by the bytes left (each tree takes at least one).
  std::size_t count() {
    // The result feeds `reserve` and nothing else. A claimed count of four billion with 20 bytes
    // left becomes 20, so a wrong hint cannot ask for a huge allocation, and the real end of a
    // stream is still kEnd.
    std::uint64_t n = varint();
    return static_cast<std::size_t>(std::min<std::uint64_t>(n, std::uint64_t(end_ - p_)));
  }

  std::string_view bytes() {
    std::uint64_t n = varint();
    // The length is compared with the bytes left before `p_` moves, as forming a pointer past the
    // buffer would already be undefined.
    if (n > std::uint64_t(end_ - p_)) malformed("length past the end");
    std::string_view s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
  }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
};

// Low seven bits go first, with the high bit set while more follow: 300 becomes AC 02. Zero still
// takes one byte.
void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void put_bytes(std::string& out, std::string_view s) {
  put_varint(out, s.size());
  out.append(s);
}

void put_byte(std::string& out, std::uint8_t b) { out.push_back(static_cast<char>(b)); }

// Writes bytes through a cursor into a buffer that grows as needed (left
// uninitialised, unlike a string's): room is made once per token, then
// bytes are stored without a check each.
class Writer {
 public:
  explicit Writer(std::size_t reserve) : buf_(new char[reserve]), size_(reserve) {}

  // Makes room for `n` more bytes.
  void room(std::size_t n) {
    // `n_` never exceeds `size_`, so the subtraction cannot wrap.
    if (size_ - n_ < n) grow(n);
  }
  // Neither this nor `varint` checks the capacity: an earlier `room` call must have covered what
  // they store.
  void byte(std::uint8_t b) { buf_[n_++] = static_cast<char>(b); }
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      buf_[n_++] = static_cast<char>((v & 0x7f) | 0x80);
      v >>= 7;
    }
    buf_[n_++] = static_cast<char>(v);
  }
  // A length and the bytes (room for the bytes and 10 more is made here).
  void bytes(std::string_view s) {
    // Ten bytes is the longest varint of a 64-bit length.
    room(s.size() + 10);
    varint(s.size());
    // Taken after `room`, since growing replaces the buffer and would leave an earlier pointer
    // dangling.
    char* to = &buf_[n_];
    if (s.size() <= 16) {
      for (char c : s) *to++ = c;
    } else {
      std::memcpy(to, s.data(), s.size());
    }
    n_ += s.size();
  }
  std::string finish() const { return std::string(buf_.get(), n_); }

 private:
  [[gnu::noinline]] void grow(std::size_t n) {
    // Doubling keeps the copying cheap overall, and the second operand covers one large text: with
    // 32768 bytes, 32760 of them used, a request for 100000 gives 132760 and not 65536.
    std::size_t size = std::max(size_ * 2, n_ + n);
    std::unique_ptr<char[]> more(new char[size]);
    std::memcpy(more.get(), buf_.get(), n_);
    buf_ = std::move(more);
    size_ = size;
  }

  std::unique_ptr<char[]> buf_;
  std::size_t size_;
  std::size_t n_ = 0;
};

// Room for one token's tag, form, span and count varints.
constexpr std::size_t kTokenHead = 1 + 1 + 5 + 10;

// Delimiters take the tags 1 to 4, directly below kIdent at 5.
bool is_group_tag(std::uint8_t tag) { return tag >= kGroup && tag <= kGroup + 3; }

// Whether the compiler will take `text` as one literal. Text that it cannot
// lex would fail the whole invocation with a lexer error and a panic that
// says nothing, so the core's own literals are checked before they leave.
bool is_literal_text(std::string_view text) {
  auto lexed = lex(text);
  if (!lexed) return false;
  const TokenStream& t = *lexed;
  // The comparison with `text` requires the single token to account for the whole input, so
  // anything the lexer skipped around it makes the check fail.
  if (t.size() == 1) return t[0].is_literal() && t[0].text == text;
  // A negative number: `-` and a numeric literal.
  if (t.size() == 2 && t[0].is_punct('-') && t[1].is_literal()) {
    LiteralKind k = literal_kind(t[1].text);
    // `-5` passes, but `- 5` does not: its remainder is ` 5`, which differs from the token `5`.
    // The kind check turns away a minus before a string or character.
    return (k == LiteralKind::Int || k == LiteralKind::Float) && text.substr(1) == t[1].text;
  }
  return false;
}

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An integer type's suffix: digits and one of them are always one literal.
bool is_int_suffix(std::string_view s) {
  static constexpr std::string_view kSuffixes[] = {"u8",  "u16", "u32", "u64", "u128", "usize",
                                                   "i8",  "i16", "i32", "i64", "i128", "isize"};
  for (std::string_view k : kSuffixes) {
    if (s == k) return true;
  }
  return false;
}

// A string literal of printable ASCII without escapes, which is always one
// literal (the common case of the core's own; others are lexed).
bool is_plain_string(std::string_view text) {
  // The minimum of two keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    // Bytes above 0x7F are rejected whether `char` is signed (negative, below 0x20) or unsigned
    // (above 0x7E).
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

void check_literal(const TokenTree& t) {
  bool ok = true;
  switch (t.form) {
    // For these forms the value goes on the wire and not the text, so there is no source text to
    // check.
    case LiteralForm::Str:
    case LiteralForm::ByteStr:
      break;
    case LiteralForm::Unsuffixed:
      ok = is_digits(t.text);
      break;
    case LiteralForm::Suffixed:
      // The size test has to come first, because it keeps the subtraction in `substr` from
      // wrapping. For text `10u8` and value `u8`, 4 - 2 leaves `10`, which is digits, and the
      // known suffix settles it without lexing. Other suffixes go through the lexer.
      ok = t.text.size() > t.value.size() &&
           is_digits(std::string_view(t.text).substr(0, t.text.size() - t.value.size())) &&
           ((is_int_suffix(t.value) && std::string_view(t.text).ends_with(t.value)) ||
            is_literal_text(t.text));
      break;
    case LiteralForm::Verbatim:
      // The cheap checks run first, so the lexer sees just the texts they cannot decide.
      ok = is_digits(t.text) || is_plain_string(t.text) || is_literal_text(t.text);
      break;
  }
  if (!ok) panic("the macro built an invalid literal `" + t.text + "`");
}

// Builds a stream from a flat preorder walk; `read_leaf(tree, tag)` fills in
// one non-group token of tag `tag`, `open_group` reads a group's header.
template <class OpenGroup, class ReadLeaf>
TokenStream read_stream(Reader& r, NestingHolds& holds, OpenGroup open_group, ReadLeaf read_leaf) {
  // A group whose kEnd has not been read yet. It joins its parent once it is complete, so the
  // depth of the input costs heap and not call stack.
  struct Frame {
    TokenTree group;
    TokenStream content;
  };
  std::vector<Frame> stack;
  TokenStream top;
  top.reserve(r.count());
  for (;;) {
    std::uint8_t tag = r.byte();
    if (tag == kEnd) {
      // An end tag with no open group closes the stream itself; the other ways out of the loop are
      // panics.
      if (stack.empty()) return top;
      Frame& f = stack.back();
      f.group.children = std::make_shared<const TokenStream>(std::move(f.content));
      // `stack.size()` is the depth of the group being closed. Inner groups close first, so with
      // 600 levels the content at depth 512 is held before that at 256, the order
      // `NestingHolds::clear` relies on.
      if (stack.size() % NestingHolds::kHoldEvery == 0) holds.hold(f.group.children);
      // The group is moved out before the pop, because `f` refers to the frame being destroyed and
      // the parent becomes the back after it.
      TokenTree g = std::move(f.group);
      stack.pop_back();
      (stack.empty() ? top : stack.back().content).push_back(std::move(g));
    } else if (is_group_tag(tag)) {
      TokenTree g;
      g.kind = TokenKind::Group;
      g.delimiter = static_cast<Delimiter>(tag - kGroup);
      open_group(g);
      stack.push_back(Frame{std::move(g), {}});
      stack.back().content.reserve(r.count());
    } else {
      read_leaf((stack.empty() ? top : stack.back().content).emplace_back(), tag);
    }
  }
}

// Calls `visit(tree)` for every tree in preorder; `visit` returns whether to
// descend into a group. kEnd-style closing is signalled by `close()`.
template <class Visit, class Close>
void walk(const TokenStream& s, Visit visit, Close close) {
  struct Frame {
    const TokenStream* s;
    std::size_t i;
  };
  std::vector<Frame> stack{{&s, 0}};
  while (!stack.empty()) {
    // `f` is valid until the next push or pop, so `f.i` is advanced before a child frame is
    // pushed. `t` lies in the token stream and not in `stack`, and survives the push.
    Frame& f = stack.back();
    if (f.i == f.s->size()) {
      stack.pop_back();
      // Runs for the outermost stream as well as for each group, which is how a writer gets the
      // stream's own kEnd.
      close();
      continue;
    }
    const TokenTree& t = (*f.s)[f.i++];
    if (visit(t) && t.is_group()) stack.push_back(Frame{&t.stream(), 0});
  }
}

TokenStream read_input_stream(Reader& r, std::uint64_t& next_id, NestingHolds& holds) {
  // `next_id` is shared by both streams: if the arguments hold three trees, the item starts at 4.
  // It is 64 bits wide, so running past the range of SpanId is caught here instead of wrapping to
  // an id already used.
  auto assign = [&next_id](TokenTree& t) {
    if (next_id > std::numeric_limits<SpanId>::max()) malformed("too many tokens");
    t.span = t.origin = static_cast<SpanId>(next_id++);
  };
  return read_stream(
      r, holds, [&](TokenTree& g) { assign(g); },
      [&](TokenTree& t, std::uint8_t tag) {
        switch (tag) {
          case kIdent:
            t.kind = TokenKind::Ident;
            t.text = r.bytes();
            break;
          case kPunctAlone:
          case kPunctJoint:
            t.kind = TokenKind::Punct;
            t.text = std::string(1, static_cast<char>(r.byte()));
            t.spacing = tag == kPunctJoint ? Spacing::Joint : Spacing::Alone;
            break;
          case kLiteral:
            t.kind = TokenKind::Literal;
            t.text = r.bytes();
            break;
          // kRef ends up here too, as a request has no earlier trees to refer to.
          default:
            malformed("unknown input token tag");
        }
        assign(t);
      });
}

void write_input_stream(std::string& out, const TokenStream& s) {
  put_varint(out, s.size());
  walk(
      s,
      [&](const TokenTree& t) {
        switch (t.kind) {
          case TokenKind::Group:
            put_byte(out, kGroup + static_cast<std::uint8_t>(t.delimiter));
            put_varint(out, t.stream().size());
            break;
          case TokenKind::Ident:
            put_byte(out, kIdent);
            put_bytes(out, t.text);
            break;
          case TokenKind::Punct:
            put_byte(out, t.spacing == Spacing::Joint ? kPunctJoint : kPunctAlone);
            // Exactly one byte has to follow the tag, so an empty text is sent as `?` to keep the
            // layout intact.
            put_byte(out, t.text.empty() ? '?' : static_cast<std::uint8_t>(t.text[0]));
            break;
          case TokenKind::Literal:
            put_byte(out, kLiteral);
            put_bytes(out, t.text);
            break;
        }
        return true;
      },
      [&] { put_byte(out, kEnd); });
}

}  // namespace

Request decode_request(std::string_view bytes) {
  Reader r(bytes);
  if (r.byte() != kWireVersion) malformed("unknown version");
  Request req;
  req.macro_index = r.byte();
  switch (r.byte()) {
    case 0:
      break;
    case 1:
      req.manifest_dir = std::string(r.bytes());
      break;
    default:
      malformed("bad manifest directory flag");
  }
  // Numbering starts at 1 because origin 0 marks a tree that did not come from the input.
  std::uint64_t next_id = 1;
  // Arguments have to be read before the item, both for the byte layout and for the numbering.
  req.args = read_input_stream(r, next_id, req.holds);
  req.item = read_input_stream(r, next_id, req.holds);
  if (!r.at_end()) malformed("trailing bytes");
  return req;
}

std::string encode_request(std::uint8_t macro_index, const std::optional<std::string>& manifest_dir,
                           const TokenStream& args, const TokenStream& item) {
  std::string out;
  put_byte(out, kWireVersion);
  put_byte(out, macro_index);
  // A directory that is present but empty is sent as flag 1 with length 0, distinct from an absent
  // one.
  if (manifest_dir) {
    put_byte(out, 1);
    put_bytes(out, *manifest_dir);
  } else {
    put_byte(out, 0);
  }
  write_input_stream(out, args);
  write_input_stream(out, item);
  return out;
}

std::string encode_tokens_response(const TokenStream& tokens, bool by_reference) {
  // Most answers fit in the first buffer.
  Writer w(std::max<std::size_t>(32768, 64 + tokens.size() * 16));
  w.room(kTokenHead);
  w.byte(kResponseTokens);
  w.varint(tokens.size());
  // The walk of `walk`, written out: this is the hot loop of every answer.
  struct Frame {
    const TokenTree* next;
    const TokenTree* end;
  };
  std::vector<Frame> stack;
  // `p` and `end` bound what is left of the current stream; `stack` keeps the same pair for each
  // enclosing one.
  const TokenTree* p = tokens.data();
  const TokenTree* end = p + tokens.size();
  for (;;) {
    if (p == end) {
      w.room(1);
      w.byte(kEnd);
      // The check follows the write, so the outermost stream gets its kEnd as well.
      if (stack.empty()) break;
      p = stack.back().next;
      end = stack.back().end;
      stack.pop_back();
      continue;
    }
    const TokenTree& t = *p++;
    // These 17 bytes cover a whole reference, a punct or a group's head. Texts make their own room
    // in `bytes`.
    w.room(kTokenHead);
    // A group sent by reference is not entered, so its content is not written. Code that changes a
    // tree must clear its origin, or the reader will restore the input tree and lose the change.
    if (t.origin != 0 && by_reference) {
      w.byte(kRef);
      w.varint(t.origin);
      continue;
    }
    switch (t.kind) {
      case TokenKind::Group: {
        const TokenStream& content = t.stream();
        w.byte(kGroup + static_cast<std::uint8_t>(t.delimiter));
        w.varint(t.span);
        w.varint(content.size());
        // `p` has already moved past the group, so the parent resumes at the next sibling.
        stack.push_back(Frame{p, end});
        p = content.data();
        end = p + content.size();
        break;
      }
      case TokenKind::Ident:
        w.byte(kIdent);
        w.varint(t.span);
        w.bytes(t.text);
        break;
      case TokenKind::Punct:
        w.byte(t.spacing == Spacing::Joint ? kPunctJoint : kPunctAlone);
        w.varint(t.span);
        w.byte(t.text.empty() ? '?' : static_cast<std::uint8_t>(t.text[0]));
        break;
      case TokenKind::Literal:
        if (t.origin == 0) check_literal(t);  // input texts came from the compiler
        w.byte(kLiteral);
        w.byte(static_cast<std::uint8_t>(t.form));
        w.varint(t.span);
        if (t.form == LiteralForm::Str || t.form == LiteralForm::ByteStr) {
          w.bytes(t.value);
        } else {
          w.bytes(t.text);
          // The text is sent whole with the suffix repeated after it: `10u8`, then `u8`.
          if (t.form == LiteralForm::Suffixed) w.bytes(t.value);
        }
        break;
    }
  }
  return w.finish();
}

std::string encode_panic_response(std::string_view message) {
  std::string out;
  put_byte(out, kResponsePanic);
  put_bytes(out, message);
  return out;
}

Response decode_response(std::string_view bytes, Request& request) {
  Reader r(bytes);
  std::uint8_t kind = r.byte();
  if (kind == kResponsePanic) {
    std::string message(r.bytes());
    if (!r.at_end()) malformed("trailing bytes");
    return message;
  }
  if (kind != kResponseTokens) malformed("unknown response kind");

  // Pointers into the request's own trees, so `request.args` and `request.item` must not change
  // while the response is read. Tree `id` sits at `id - 1`.
  std::vector<const TokenTree*> by_id;
  auto collect = [&by_id](const TokenTree& t) {
    by_id.push_back(&t);
    return true;
  };
  // Ids follow from position in this walk and not from the trees' `span` fields, so the arguments
  // must come first, as in `decode_request`.
  walk(request.args, collect, [] {});
  walk(request.item, collect, [] {});

  TokenStream tokens = read_stream(
      r, request.holds, [&](TokenTree& g) { g.span = r.u32(); },
      [&](TokenTree& t, std::uint8_t tag) {
        switch (tag) {
          case kRef: {
            std::uint32_t id = r.u32();
            // Testing for zero first keeps `id - 1` from wrapping.
            if (id == 0 || id > by_id.size()) malformed("reference to no input tree");
            t = *by_id[id - 1];
            break;
          }
          case kIdent:
            t.kind = TokenKind::Ident;
            t.span = r.u32();
            t.text = r.bytes();
            break;
          case kPunctAlone:
          case kPunctJoint:
            t.kind = TokenKind::Punct;
            t.span = r.u32();
            t.text = std::string(1, static_cast<char>(r.byte()));
            t.spacing = tag == kPunctJoint ? Spacing::Joint : Spacing::Alone;
            break;
          case kLiteral: {
            std::uint8_t form = r.byte();
            // Checked while still a plain number, before the cast to LiteralForm below.
            if (form > static_cast<std::uint8_t>(LiteralForm::Suffixed)) malformed("unknown literal form");
            // Span and payload are read in separate statements because C++ leaves the evaluation
            // order of call arguments open, and the wire has the span first.
            SpanId span = r.u32();
            std::string_view payload = r.bytes();
            switch (static_cast<LiteralForm>(form)) {
              case LiteralForm::Str:
                t = make_str_literal(payload, span);
                break;
              case LiteralForm::ByteStr:
                t = make_byte_str_literal(payload, span);
                break;
              case LiteralForm::Suffixed:
                t = make_verbatim_literal(payload, span);
                t.form = LiteralForm::Suffixed;
                // The suffix follows the payload on the wire, so it can be read only after the
                // text has been consumed.
                t.value = r.bytes();
                break;
              default:
                t = make_verbatim_literal(payload, span);
                t.form = static_cast<LiteralForm>(form);
                break;
            }
            break;
          }
          default:
            malformed("unknown output token tag");
        }
      });
  // Bytes after the final kEnd mean that the two sides disagree on the layout.
  if (!r.at_end()) malformed("trailing bytes");
  return tokens;
}

}  // namespace quorvan::toolkit::wire
