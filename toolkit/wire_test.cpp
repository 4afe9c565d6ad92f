/*
 * Round-trip tests for the byte format that carries macro requests and responses. Decoding a
 * request numbers its trees; a response is then encoded from those trees and decoded against the
 * same request, where its references resolve by number. The two sample streams fix the numbers
 * expected below: four trees in the arguments and seven in the item give ids 1 to 11. Other tests
 * feed in hand-made bytes or literals that must end in a Panic, and one nests groups 200000 deep.
 */
#include "toolkit/wire.hpp"

#include <gtest/gtest.h>

#include "toolkit/error.hpp"

namespace quorvan::toolkit::wire {
namespace {

// A compact picture of a stream: kinds, texts, spans and origins.
std::string show(const TokenStream& s) {
  std::string out;
  for (const auto& t : s) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Group:
        // The delimiter's numeric value indexes both strings, so their characters must stay in the
        // enum's order. An undelimited group prints a blank on each side, which is why tree 11
        // appears as three blanks (separator, open, close) before `@11#11`.
        out += "({[ "[static_cast<int>(t.delimiter)];
        out += show(t.stream());
        out += ")}] "[static_cast<int>(t.delimiter)];
        break;
      case TokenKind::Punct:
        out += t.text + (t.spacing == Spacing::Joint ? "~" : "");
        break;
      default:
        out += t.text;
    }
    out += "@" + std::to_string(t.span);
    // Origin 0 means the tree does not stand for an input tree. Leaving it out makes a rebuilt
    // `r#b@4` differ from a referenced `r#b@4#4`.
    if (t.origin != 0) out += "#" + std::to_string(t.origin);
  }
  return out;
}

// `a::b` and `(x [y] {"s"})` with no spans.
TokenStream sample_args() {
  TokenStream s;
  s.push_back(make_ident("a"));
  // Each colon becomes its own tree, the first one joint, so the identifier after them is tree 4.
  push_punct(s, "::");
  s.push_back(make_ident("r#b"));
  return s;
}
TokenStream sample_item() {
  TokenStream inner{make_ident("x"), make_group(Delimiter::Bracket, {make_ident("y")}),
                    make_group(Delimiter::Brace, {make_verbatim_literal("\"s\"")})};
  return {make_group(Delimiter::Parenthesis, inner), make_group(Delimiter::None, {})};
}

TEST(Wire, RequestNumbersInputTreesInPreorderOverBothStreams) {
  // The explicit length keeps the embedded NUL, and 0xff is not valid UTF-8: the directory has to
  // travel as raw bytes.
  std::string raw_dir("/tmp/\xff\0dir", 10);
  Request r = decode_request(encode_request(7, raw_dir, sample_args(), sample_item()));
  EXPECT_EQ(r.macro_index, 7);
  EXPECT_EQ(r.manifest_dir, raw_dir);
  EXPECT_EQ(show(r.args), "a@1#1 :~@2#2 :@3#3 r#b@4#4");
  // A group takes its number before its content does: the parenthesis is 5 because the arguments
  // used 1 to 4, then `x` is 6, the bracket 7 and `y` inside it 8.
  EXPECT_EQ(show(r.item), "(x@6#6 [y@8#8]@7#7 {\"s\"@10#10}@9#9)@5#5   @11#11");

  Request none = decode_request(encode_request(0, std::nullopt, {}, {}));
  EXPECT_FALSE(none.manifest_dir.has_value());
  EXPECT_TRUE(none.args.empty() && none.item.empty());
}

TEST(Wire, ResponseRefersToInputTreesAndBuildsTheRest) {
  Request req = decode_request(encode_request(1, std::nullopt, sample_args(), sample_item()));
  TokenStream out;
  out.push_back(req.item[0]);                      // whole input group, by reference
  // The copy carries span 4 but no origin, so it comes back as `r#b@4`.
  out.push_back(with_span(req.args[3], 4));        // rebuilt at an input span
  out.push_back(make_group(Delimiter::Brace, {req.args[0], make_punct('!', Spacing::Joint, 0)}, 2));
  std::string bytes = encode_tokens_response(out);
  // A reference costs two bytes however large the tree.
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), kRef);  // after kind and count
  // Id 5 is the parenthesized group, the first tree after the four arguments.
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 5);

  auto back = decode_response(bytes, req);
  ASSERT_TRUE(std::holds_alternative<TokenStream>(back));
  EXPECT_EQ(show(std::get<TokenStream>(back)),
            "(x@6#6 [y@8#8]@7#7 {\"s\"@10#10}@9#9)@5#5 r#b@4 {a@1#1 !~@0}@2");
}

TEST(Wire, LiteralFormsSurviveTheResponse) {
  const TokenTree lits[] = {
      make_str_literal("a\"b\n\xc3\xa9"),
      make_byte_str_literal(std::string("\0\xff", 2)),
      make_unsuffixed_int(18446744073709551615u),
      make_suffixed_int(57, "usize"),
      make_verbatim_literal("r#\"raw\"#"),
  };
  TokenStream out(std::begin(lits), std::end(lits));
  Request none;
  auto back = decode_response(encode_tokens_response(out), none);
  ASSERT_TRUE(std::holds_alternative<TokenStream>(back));
  const auto& got = std::get<TokenStream>(back);
  // Must stop the test here on a mismatch, since the loop indexes both streams by the same i.
  ASSERT_EQ(got.size(), out.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Compared field by field because show() prints neither form nor value.
    EXPECT_EQ(got[i].form, out[i].form) << i;
    EXPECT_EQ(got[i].text, out[i].text) << i;
    EXPECT_EQ(got[i].value, out[i].value) << i;
  }
}

TEST(Wire, LiteralsTheCompilerWouldRejectArePanics) {
  const TokenTree good[] = {
      make_verbatim_literal("-1"), make_verbatim_literal("1.5f32"), make_verbatim_literal("'a'"),
      make_verbatim_literal("br#\"x\"#"), make_verbatim_literal("-2.5e3"), make_suffixed_int(7, "u8"),
      make_unsuffixed_int(0),
  };
  for (const auto& t : good) EXPECT_NO_THROW(encode_tokens_response({t})) << t.text;

  // Sets text and suffix independently, so they can disagree: text `u8` with suffix `u8` leaves no
  // digits in front of the suffix.
  auto suffixed = [](std::string text, std::string suffix) {
    TokenTree t = make_verbatim_literal(text);
    t.form = LiteralForm::Suffixed;
    t.value = suffix;
    return t;
  };
  TokenTree unsuffixed = make_unsuffixed_int(1);
  unsuffixed.text = "1_x";
  const TokenTree bad[] = {
      make_verbatim_literal("\"abc"), make_verbatim_literal("abc"), make_verbatim_literal("1 2"),
      make_verbatim_literal(""), make_verbatim_literal("- x"), suffixed("u8", "u8"), unsuffixed,
  };
  for (const auto& t : bad) {
    try {
      // The brace group makes the check prove itself on nested trees, not just top-level ones.
      encode_tokens_response({make_group(Delimiter::Brace, {t})});
      ADD_FAILURE() << "accepted `" << t.text << "`";
    } catch (const Panic& p) {
      EXPECT_EQ(p.message, "the macro built an invalid literal `" + t.text + "`");
    }
  }
}

TEST(Wire, PanicResponseCarriesItsMessage) {
  Request none;
  auto back = decode_response(encode_panic_response("boom: `x`"), none);
  ASSERT_TRUE(std::holds_alternative<std::string>(back));
  EXPECT_EQ(std::get<std::string>(back), "boom: `x`");
}

TEST(Wire, MalformedBytesArePanicsNeverCrashes) {
  std::string good = encode_request(1, std::string("dir"), sample_args(), sample_item());
  // Every cut of a valid request is rejected.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_THROW(decode_request(good.substr(0, n)), Panic) << n;
  }
  // Explicit lengths keep the zero bytes, at which a plain C string would end. The oversized
  // length is a varint of seven bits per byte, low bits first: ff ff ff ff 0f is 4294967295.
  const std::string bad[] = {
      good + '\0',                                   // trailing bytes
      std::string("\x02\x01\x00\x00\x00", 5),        // unknown version
      std::string("\x01\x01\x02\x00\x00", 5),        // bad manifest flag
      std::string("\x01\x01\x00\x01\x09\x01\x00\x00\x00", 9),  // a reference in a request
      std::string("\x01\x01\x01\xff\xff\xff\xff\x0f", 8),  // length past the end
      std::string("\x01\x01\x01") + std::string(11, '\x80'),  // endless varint
  };
  // Any other exception type, such as one from a huge allocation, fails the test too.
  for (const auto& b : bad) EXPECT_THROW(decode_request(b), Panic);

  // With an empty item the valid ids are 1 to 4, so reference 5 is the first one past the end.
  Request req = decode_request(encode_request(1, std::nullopt, sample_args(), {}));
  const std::string bad_responses[] = {
      std::string("\x00\x01\x09\x05\x00", 5),  // reference past the inputs
      std::string("\x00\x01\x09\x00\x00", 5),  // reference to id 0
      std::string("\x00\x01\x08\x07\x00\x00\x00", 7),  // unknown literal form
      std::string("\x00\x01\x01\x00\x00\x00", 6),  // unclosed group
      std::string("\x02", 1),              // unknown response kind
  };
  for (const auto& b : bad_responses) EXPECT_THROW(decode_response(b, req), Panic);
}

TEST(Wire, DeepNestingNeedsNoDeepStack) {
  constexpr int kDepth = 200000;
  std::string bytes = encode_request(1, std::nullopt, {}, {});
  bytes.resize(bytes.size() - 1);  // reopen the item stream
  for (int i = 0; i < kDepth; ++i) {
    bytes.push_back(char(kGroup));
    bytes.push_back(char(i + 1 < kDepth ? 1 : 0));  // count hint
  }
  // One end mark for each group and one for the item stream reopened above.
  bytes.append(kDepth + 1, char(kEnd));
  Request r = decode_request(bytes);
  const TokenTree* t = &r.item[0];
  int depth = 1;
  // Walks down in a loop because show() recurses once per level.
  while (!t->stream().empty()) {
    t = &t->stream()[0];
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  // With no arguments and a single chain of groups, preorder id equals depth, so the innermost
  // group is 200000.
  EXPECT_EQ(t->span, SpanId(kDepth));

  std::string again = encode_tokens_response(r.item);  // by reference: one tree
  EXPECT_EQ(again.size(), 5u);  // kind, count, reference tag, id 1, end
  // Written out in full and read back, held by the request like the input.
  std::string full = encode_tokens_response(r.item, false);
  auto back = decode_response(full, r);
  ASSERT_TRUE(std::holds_alternative<TokenStream>(back));
  t = &std::get<TokenStream>(back)[0];
  for (depth = 1; !t->stream().empty(); ++depth) {
    // Origin 0 shows the group was rebuilt from written-out bytes rather than resolved as a
    // reference, while its span still survives.
    EXPECT_EQ(t->origin, 0u);
    t = &t->stream()[0];
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(t->span, SpanId(kDepth));
}

}  // namespace
}  // namespace quorvan::toolkit::wire
