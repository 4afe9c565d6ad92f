/*
 * Reads Rust items, types, paths, parameters and expressions from token trees by recursive descent
 * and returns nodes that keep index ranges into the input. A public entry wraps or copies its
 * stream, then `run` or `run_item` builds a Parser, calls one reading method and turns a thrown
 * Fail into an error Result. Inside Parser, the `at_*` tests look ahead without moving, while the
 * `parse_*` methods move the shared cursor `pos_` and often rely on such a test having passed. A
 * group's content is read by a child Parser with its own cursor. Attributes come first, then
 * visibility, then the keyword, and the start index `b` is handed along so that a node's range
 * covers them all.
 */
#include "toolkit/parser.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace quorvan::toolkit {

namespace {

// `t` is the identifier `w`. The length is checked first, so most
// mismatches cost one comparison.
[[gnu::always_inline]] inline bool same(std::string_view a, std::string_view b) {
  // The sizes are equal by the time memcmp runs, so reading `b.size()` bytes stays inside both
  // views.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}
// The kind test comes first so that a literal or punct with the same text does not pass for a
// keyword.
[[gnu::always_inline]] inline bool word(const TokenTree& t, std::string_view w) {
  return t.kind == TokenKind::Ident && same(t.text, w);
}

// Reserved words of the 2021 edition that never name an item, field or
// binding (path keywords are handled apart).
bool is_reserved(std::string_view s) {
  // Every reserved word is 2 to 8 lower-case letters, or `Self`; the first
  // letter and the length pick the few candidates.
  switch (s.size()) {
    case 2:
      return same(s, "as") || same(s, "do") || same(s, "fn") || same(s, "if") || same(s, "in");
    case 3:
      switch (s[0]) {
        case 'b': return same(s, "box");
        case 'd': return same(s, "dyn");
        case 'f': return same(s, "for");
        case 'l': return same(s, "let");
        case 'm': return same(s, "mod") || same(s, "mut");
        case 'p': return same(s, "pub");
        case 'r': return same(s, "ref");
        case 't': return same(s, "try");
        case 'u': return same(s, "use");
        default: return false;
      }
    case 4:
      switch (s[0]) {
        case 'S': return same(s, "Self");
        case 'e': return same(s, "else") || same(s, "enum");
        case 'i': return same(s, "impl");
        case 'l': return same(s, "loop");
        case 'm': return same(s, "move");
        case 'p': return same(s, "priv");
        case 's': return same(s, "self");
        case 't': return same(s, "true") || same(s, "type");
        default: return false;
      }
    case 5:
      switch (s[0]) {
        case 'a': return same(s, "async") || same(s, "await");
        case 'b': return same(s, "break");
        case 'c': return same(s, "const") || same(s, "crate");
        case 'f': return same(s, "false") || same(s, "final");
        case 'm': return same(s, "match") || same(s, "macro");
        case 's': return same(s, "super");
        case 't': return same(s, "trait");
        case 'w': return same(s, "where") || same(s, "while");
        case 'y': return same(s, "yield");
        default: return false;
      }
    case 6:
      switch (s[0]) {
        case 'b': return same(s, "become");
        case 'e': return same(s, "extern");
        case 'r': return same(s, "return");
        case 's': return same(s, "static") || same(s, "struct");
        case 't': return same(s, "typeof");
        case 'u': return same(s, "unsafe");
        default: return false;
      }
    case 7:
      return (s[0] == 'v' && same(s, "virtual")) || (s[0] == 'u' && same(s, "unsized"));
    case 8:
      switch (s[0]) {
        case 'a': return same(s, "abstract");
        case 'c': return same(s, "continue");
        case 'o': return same(s, "override");
        default: return false;
      }
    // Lengths 0 and 1 end here, so `s[0]` is not read from an empty view. Contextual words such as
    // `union`, `auto` and `default` are not in the table and stay usable as names; the readers
    // recognise them by what follows.
    default:
      return false;
  }
}

bool is_path_keyword(std::string_view s) {
  return same(s, "self") || same(s, "Self") || same(s, "super") || same(s, "crate") || same(s, "$crate");
}

// An identifier that can name an item, field, parameter or binding.
bool is_name(const TokenTree& t) {
  // `_` has length 1, which the reserved-word table does not cover, so it is refused separately.
  return t.is_ident() && t.text != "_" && !is_reserved(t.text);
}

// An identifier that can start or continue a path.
bool is_path_ident(const TokenTree& t) {
  // `_` passes this test because it is not in the reserved table. A caller for which `_` means
  // something else has to check for it first, as parse_type_into does.
  return t.is_ident() && (!is_reserved(t.text) || is_path_keyword(t.text));
}

// The internal failure, caught by every public entry and returned as a value.
struct Fail {
  CompileError error;
};

// A reader over one stream (a whole input or a group's content).
class Parser {
 public:
  // Reads `stream` (null for an empty group), a stream inside the input that
  // `input` holds; `input` must outlive the reader. Nodes keep the input
  // alive through their ranges.
  Parser(const StreamRef& input, const TokenStream* stream, SpanId eof, int depth)
      : input_(&input),
        s_(stream),
        t_(stream ? stream->data() : nullptr),
        end_(stream ? static_cast<std::uint32_t>(stream->size()) : 0),
        eof_(eof),
        depth_(depth) {}
  // The reader stores a pointer to the handle, so a temporary would dangle after the constructor
  // returns. The deleted overload turns that mistake into a compile error.
  Parser(StreamRef&&, const TokenStream*, SpanId, int) = delete;

  // ---- cursor ----

  bool at_end() const { return pos_ >= end_; }
  // Null past the end. The lookahead helpers below are built on this, so they answer false at the
  // end of the stream instead of reading beyond it.
  [[gnu::always_inline]] const TokenTree* peek(std::uint32_t k = 0) const {
    return pos_ + k < end_ ? &t_[pos_ + k] : nullptr;
  }
  std::uint32_t pos() const { return pos_; }
  // Does no bounds check: the caller must already have seen a tree here through peek or one of the
  // tests. The reference points into the stream, not the reader, so it stays valid while the
  // cursor moves on.
  const TokenTree& next() { return t_[pos_++]; }

  [[gnu::always_inline]] bool punct(char c, std::uint32_t k = 0) const {
    const TokenTree* t = peek(k);
    return t && t->is_punct(c);
  }
  [[gnu::always_inline]] bool joint(std::uint32_t k) const {
    const TokenTree* t = peek(k);
    return t && t->is_punct() && t->spacing == Spacing::Joint;
  }
  // A punct of several characters, e.g. "::" or "->", written joint.
  [[gnu::always_inline]] bool ops(std::string_view o, std::uint32_t k = 0) const {
    // Each character is a tree of its own, and every one but the last must be joint. For `->` the
    // `-` has to be joint while the spacing of `>` is not looked at, so `::` also matches when a
    // `<` is glued to its end.
    for (std::size_t i = 0; i < o.size(); ++i) {
      if (!punct(o[i], k + static_cast<std::uint32_t>(i))) return false;
      if (i + 1 < o.size() && !joint(k + static_cast<std::uint32_t>(i))) return false;
    }
    return true;
  }
  // A lone `c`: not the start of a longer operator such as `::`, `==`, `=>`.
  [[gnu::always_inline]] bool single(char c, std::uint32_t k = 0) const {
    // Looks forward from `k` but not back, so asking at the second colon of `::` can still answer
    // true. Callers test from the first character of an operator, or step over `::` as a pair.
    if (!punct(c, k)) return false;
    if (!joint(k)) return true;
    const TokenTree* n = peek(k + 1);
    if (!n || !n->is_punct()) return true;
    char d = n->text[0];
    switch (c) {
      case ':': return d != ':';
      case '=': return d != '=' && d != '>';
      case '.': return d != '.';
      case '&': return d != '&' && d != '=';
      case '|': return d != '|' && d != '=';
      // Characters without a case, such as `+`, `,` and `!`, count as lone whatever follows them.
      default: return true;
    }
  }
  [[gnu::always_inline]] bool ident(std::string_view s, std::uint32_t k = 0) const {
    const TokenTree* t = peek(k);
    return t && word(*t, s);
  }
  [[gnu::always_inline]] bool group(Delimiter d, std::uint32_t k = 0) const {
    const TokenTree* t = peek(k);
    return t && t->is_group(d);
  }
  // A lifetime is two trees, the `'` and the identifier, which is why lookahead code steps by 2 to
  // get past one.
  [[gnu::always_inline]] bool lifetime_at(std::uint32_t k = 0) const {
    const TokenTree* n = peek(k + 1);
    return punct('\'', k) && n && n->is_ident();
  }

  // `b` and `e` count in this reader's own stream `s_`, not in the whole input, so indexes from a
  // child reader must be turned into a range by that child. An empty span becomes a default
  // TokenRange, so neither the stream nor the position goes into it.
  TokenRange range(std::uint32_t b, std::uint32_t e) const {
    if (b == e) return TokenRange{};
    return TokenRange{StreamRef(*input_, s_), b, e};
  }
  TokenRange range_from(std::uint32_t b) const { return range(b, pos_); }

  // The throw unwinds through all nested readers to the catch in `run` or parse_expr_end. As it
  // does not return, code after a failed check can rely on the condition that was tested.
  [[noreturn, gnu::cold, gnu::noinline]] void fail_at(SpanId span, std::string message) const {
    throw Fail{error_at(span, std::move(message))};
  }
  // "expected X" at the current tree, or the end-of-input form.
  [[noreturn, gnu::cold, gnu::noinline]] void expected(std::string_view what) const {
    // For a child reader `eof_` is the span of the group it reads, and for the outermost one it is
    // the last tree of the input, so an error at the end still points at something in the source.
    if (at_end()) fail_at(eof_, "unexpected end of input, expected " + std::string(what));
    fail_at(t_[pos_].span, "expected " + std::string(what));
  }
  // "expected `w`".
  [[noreturn, gnu::cold, gnu::noinline]] void expected_quoted(std::string_view w) const {
    std::string what = "`";
    what += w;
    what += '`';
    expected(what);
  }
  void expect_punct(char c) {
    // Uses the lone test, so the first colon of `::` does not satisfy an expected `:`, nor the `=`
    // of `=>` an expected `=`.
    if (!single(c)) expected_quoted(std::string_view(&c, 1));
    ++pos_;
  }
  void expect_ops(std::string_view o) {
    if (!ops(o)) expected_quoted(o);
    // One tree per character: `::` moves the cursor by 2.
    pos_ += static_cast<std::uint32_t>(o.size());
  }
  const TokenTree& expect_ident(std::string_view kw) {
    if (!ident(kw)) expected_quoted(kw);
    return next();
  }
  // Reserved words and `_` are refused here, so `struct fn` fails at the `fn` with "expected
  // identifier".
  const TokenTree& expect_name() {
    const TokenTree* t = peek();
    if (!t || !is_name(*t)) expected("identifier");
    return next();
  }
  const TokenTree& expect_group(Delimiter d, std::string_view what) {
    if (!group(d)) expected(what);
    return next();
  }
  // `what` names the thing that should have stood here, usually the closing delimiter, so leftover
  // trees in a group are reported as, for example, "expected `)`" at the first of them.
  void expect_end(std::string_view what) const {
    if (!at_end()) expected(what);
  }

  // Nesting is counted in levels of the input, one per construct that can
  // hold another of its kind: a group (a parenthesised, tuple, array or
  // slice type, a function type's parameters, a parenthesised bound, an
  // invisible group), a `<...>` list of arguments (of a path, a generic
  // associated type or a qualified path), the type after `&`, `*const` or
  // `->`. Every recursion of the reader passes one of them, so the bound
  // also bounds the reader's stack. The fixed groups of an item (its body,
  // its fields, its parameters, an attribute's brackets) are not levels.

  // A reader over a group's content, one level deeper.
  Parser enter(const TokenTree& g) const {
    // A reader at exactly kMaxNestingDepth may exist; opening one more level fails at the group
    // that would need it. The group's span is passed on as the end-of-input position of the child.
    if (depth_ + 1 > kMaxNestingDepth) fail_at(g.span, kNestingTooDeep);
    return Parser(*input_, g.children.get(), g.span, depth_ + 1);
  }
  // A reader over one of the item's own groups, at the same level.
  Parser enter_item(const TokenTree& g) const {
    return Parser(*input_, g.children.get(), g.span, depth_);
  }

  // One level opened at the current tree (`<`, `&`, `*`, `->`); past the
  // bound, the error at that tree.
  class Deeper {
   public:
    // The check comes before the increment, and a constructor that throws runs no destructor, so
    // the count stays balanced on failure.
    explicit Deeper(Parser& p) : p_(p) {
      if (p_.depth_ + 1 > kMaxNestingDepth) {
        p_.fail_at(p_.at_end() ? p_.eof_ : p_.t_[p_.pos_].span, kNestingTooDeep);
      }
      ++p_.depth_;
    }
    // Leaving the scope gives the level back, so siblings do not add up: in `Foo<&A, &B>` both
    // references sit at the same depth.
    ~Deeper() { --p_.depth_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;

   private:
    Parser& p_;
  };

  // ---- lifetimes, attributes, visibility ----

  Lifetime parse_lifetime() {
    // `ident` holds just the name, while `tokens` covers the `'` as well.
    if (!lifetime_at()) expected("lifetime");
    Lifetime l;
    std::uint32_t b = pos_;
    pos_ += 1;
    l.ident = next();
    l.tokens = range_from(b);
    return l;
  }

  // `'a + 'b + ...` (possibly empty, trailing `+` allowed).
  std::vector<Lifetime> parse_lifetime_bounds() {
    std::vector<Lifetime> out;
    // The `+` is eaten before the next test, so `'a +` ends the loop with one bound and the cursor
    // past the `+`.
    while (lifetime_at()) {
      out.push_back(parse_lifetime());
      if (!single('+')) break;
      ++pos_;
    }
    return out;
  }

  // In `#![...]` the second tree is `!`, not a bracket group, so inner attributes do not match
  // here and the two tests exclude each other.
  bool at_outer_attr() const { return punct('#') && group(Delimiter::Bracket, 1); }
  bool at_inner_attr() const {
    return punct('#') && punct('!', 1) && group(Delimiter::Bracket, 2);
  }

  // Call after at_outer_attr or at_inner_attr has matched: the `#` and the bracket group are taken
  // without another check.
  Attribute parse_attr() {
    Attribute a;
    std::uint32_t b = pos_;
    ++pos_;  // `#`
    if (punct('!')) {
      a.inner = true;
      ++pos_;
    }
    const TokenTree& g = next();
    // The cursor has already moved past the group, hence the range of one tree behind it.
    a.group = range(pos_ - 1, pos_);
    Parser in = enter_item(g);
    // `#[$m]`: a `$m:meta` fragment is an invisible group holding the rest.
    while (in.group(Delimiter::None) && in.pos_ + 1 == in.end_) in = in.enter(in.next());
    // The form follows from what stands after the path: nothing as in `#[test]`, one delimited
    // group as in `#[derive(A)]`, or `=` as in `#[doc = "x"]`. The group must be the last tree, so
    // `#[a(b) c]` falls through to the error.
    a.path = in.parse_attr_path();
    if (in.at_end()) {
      a.form = AttrForm::Path;
    } else if (in.peek()->is_group() && in.peek()->delimiter != Delimiter::None &&
               in.pos_ + 1 == in.end_) {
      a.form = AttrForm::List;
      // The arguments are stored as the group itself, one tree with its delimiters, not as its
      // content.
      a.args = in.range(in.pos_, in.pos_ + 1);
      ++in.pos_;
    } else if (in.single('=')) {
      a.form = AttrForm::NameValue;
      ++in.pos_;
      // `#[doc =]` stops here, so a NameValue attribute has at least one tree in its value.
      if (in.at_end()) in.expected("expression");
      // The value runs to the end of the brackets and does not go through skip_expr, so a `,` or
      // `;` in it does not end it.
      a.value.tokens = in.range(in.pos_, in.end_);
      in.pos_ = in.end_;
    } else {
      in.expected("`=` or delimited arguments");
    }
    a.tokens = range_from(b);
    return a;
  }

  std::vector<Attribute> parse_outer_attrs() {
    std::vector<Attribute> out;
    while (at_outer_attr()) out.push_back(parse_attr());
    return out;
  }
  std::vector<Attribute> parse_inner_attrs() {
    std::vector<Attribute> out;
    while (at_inner_attr()) out.push_back(parse_attr());
    return out;
  }

  // Whether an invisible group here holds a visibility (a `$vis` fragment,
  // possibly empty).
  bool at_vis_group() const {
    // A tuple field's type can also arrive as an invisible group and must be left for the type
    // reader. A group with content therefore counts as a visibility just when its first tree is
    // `pub`; an empty one stands for a `$vis` that matched nothing.
    const TokenTree* t = peek();
    if (!t || !t->is_group(Delimiter::None)) return false;
    const TokenStream& c = t->stream();
    return c.empty() || word(c.front(), "pub");
  }

  Visibility parse_vis() {
    Visibility v;
    std::uint32_t b = pos_;
    if (at_vis_group()) {
      Parser in = enter(next());
      Visibility inner = in.parse_vis();
      in.expect_end("end of visibility");
      // The range set by the inner call lies in the group's content. It is replaced by one over
      // the group itself, so the node fits in the stream its owner is read from.
      inner.tokens = range_from(b);
      return inner;
    }
    if (!ident("pub")) {
      // Without `pub` nothing is consumed and the kind stays at its default, so callers can ask
      // for a visibility anywhere one is optional.
      v.tokens = range(pos_, pos_);
      return v;
    }
    ++pos_;
    v.kind = VisKind::Public;
    if (group(Delimiter::Parenthesis)) {
      const TokenStream& c = peek()->stream();
      // In a tuple struct, `pub (A, B)` is a public field of tuple type, so the parentheses belong
      // to the visibility just when they hold a lone `crate`, `self` or `super`, or begin with
      // `in`. `pub (crate::A)` has four trees inside, so `keyword` is false and the group is left
      // for the type.
      bool keyword = c.size() == 1 && (word(c[0], "crate") || word(c[0], "self") ||
                                    word(c[0], "super"));
      bool in_path = c.size() >= 2 && word(c[0], "in");
      if (keyword || in_path) {
        Parser in = enter_item(next());
        v.kind = VisKind::Restricted;
        if (in_path) {
          v.in_token = true;
          ++in.pos_;
          v.path = in.parse_mod_path();
        } else {
          v.path = in.parse_mod_path();
        }
        in.expect_end("`)`");
      }
    }
    v.tokens = range_from(b);
    return v;
  }

  // A module path (`crate`, `super::a`): identifiers joined by `::`, no
  // generic arguments. An attribute's path takes identifiers of any kind
  // (`unsafe`, keywords) as segments.
  Path parse_attr_path() { return parse_plain_path(/*any_ident=*/true); }
  Path parse_mod_path() { return parse_plain_path(/*any_ident=*/false); }

  // Collects segments without arguments. A `::` once eaten must be followed by another identifier,
  // unlike parse_segments, which leaves such a `::` unread.
  Path parse_plain_path(bool any_ident) {
    Path p;
    std::uint32_t b = pos_;
    if (ops("::")) {
      p.leading_colon = true;
      pos_ += 2;
    }
    for (;;) {
      const TokenTree* t = peek();
      if (!t || !(any_ident ? t->is_ident() : is_path_ident(*t))) expected("identifier");
      PathSegment seg;
      seg.ident = *t;
      // One identifier makes up the whole segment, so its range is a single tree.
      seg.tokens = range(pos_, pos_ + 1);
      ++pos_;
      p.segments.push_back(std::move(seg));
      if (!ops("::")) break;
      pos_ += 2;
    }
    p.tokens = range_from(b);
    return p;
  }

  // ---- paths ----

  bool at_path_start() const {
    const TokenTree* t = peek();
    if (!t) return false;
    if (is_path_ident(*t)) return true;
    // `::` opens a path when an identifier follows it; the `::` of a `::<` does not.
    return ops("::") && peek(2) && is_path_ident(*peek(2));
  }

  // A path in type position: segments with `<...>`, `::<...>` or, when
  // `fn_sugar`, `(A, B) -> C` arguments.
  Path parse_path(bool fn_sugar = true) {
    Path p;
    parse_path_into(p, fn_sugar);
    return p;
  }

  // Parses a path into `p` (a fresh node), in place.
  void parse_path_into(Path& p, bool fn_sugar) {
    std::uint32_t b = pos_;
    if (group(Delimiter::None)) {
      parse_group_path(p, fn_sugar);
      // parse_group_path lets the inner reader set `p.tokens` to a range in the group's content;
      // this overwrites it with the group as seen from here.
      p.tokens = range_from(b);
      return;
    }
    if (ops("::")) {
      p.leading_colon = true;
      pos_ += 2;
    }
    parse_segments(p, fn_sugar);
    p.tokens = range_from(b);
  }

  // A path inside an invisible group (a `$p:path` fragment).
  [[gnu::noinline]] void parse_group_path(Path& p, bool fn_sugar) {
    // Invisible groups can nest, each calling back into parse_path_into, so each one counts as a
    // level.
    Parser in = enter(next());
    in.parse_path_into(p, fn_sugar);
    in.expect_end("end of path");
  }

  // Appends segments to `p`, the first one at the current tree.
  void parse_segments(Path& p, bool fn_sugar) {
    for (;;) {
      const TokenTree* t = peek();
      if (!t || !is_path_ident(*t)) expected("identifier");
      // `seg` refers into `p.segments`. The vector does not grow again until the next pass of the
      // loop, so the argument readers can fill the segment in place.
      PathSegment& seg = p.segments.emplace_back();
      std::uint32_t sb = pos_;
      seg.ident = next();
      if (punct('<')) {
        seg.args_kind = PathArgsKind::Angle;
        parse_angle_args_into(seg.angle, false);
      } else if (ops("::") && punct('<', 2)) {
        // Lands the cursor on the `<`. parse_angle_args_into is told that a `::` came before and
        // steps back two trees for its range.
        pos_ += 2;
        seg.args_kind = PathArgsKind::Angle;
        parse_angle_args_into(seg.angle, true);
      } else if (fn_sugar && group(Delimiter::Parenthesis)) {
        seg.args_kind = PathArgsKind::Paren;
        parse_paren_args_into(seg.paren.emplace());
      }
      seg.tokens = range_from(sb);
      // The `::` is taken along with the promise of another segment. If no path identifier
      // follows, it stays for the caller and the path ends here.
      if (!(ops("::") && peek(2) && is_path_ident(*peek(2)))) break;
      pos_ += 2;
    }
  }

  [[gnu::noinline]] void parse_paren_args_into(ParenArgs& a) {
    std::uint32_t b = pos_;
    Parser in = enter(next());
    while (!in.at_end()) {
      in.parse_type_into(a.inputs.emplace_back(), true);
      if (in.at_end()) break;
      in.expect_punct(',');
    }
    if (ops("->")) {
      // Opened before the arrow is skipped, so a nesting error points at the `->`.
      Deeper level(*this);
      pos_ += 2;
      // No `+` is allowed in the output: in `Fn(A) -> B + Send` the `+ Send` stays for the
      // enclosing list of bounds.
      a.output = parse_boxed_type(false);
    }
    a.tokens = range_from(b);
  }

  // Whether a `<...>` starting at `k` is followed by a lone `=` or `:`
  // (an associated item's own generics: `Item<'a> = T`).
  bool angle_then_binding(std::uint32_t k) const {
    int level = 0;
    for (std::uint32_t i = k; pos_ + i < end_; ++i) {
      const TokenTree& t = t_[pos_ + i];
      if (t.kind != TokenKind::Punct || t.text.size() != 1) continue;
      char c = t.text[0];
      if (c == '<') {
        ++level;
      } else if (c == '>') {
        // The `>` of `->` closes nothing. Without this test the arrow in `Item<fn() -> A> = T`
        // would bring the level to 0 too early.
        bool arrow = i > 0 && t_[pos_ + i - 1].is_punct('-') &&
                     t_[pos_ + i - 1].spacing == Spacing::Joint;
        if (!arrow && --level == 0) return single('=', i + 1) || single(':', i + 1);
      } else if (c == ',' && level == 0) {
        return false;
      }
    }
    return false;
  }

  // How many arguments the `<...>` at the cursor holds, by its top-level
  // commas: a cheap bound for reserving the list.
  std::size_t angle_arg_count() const {
    // For `<A, B<C, D>>` one comma stands at level 1, giving 2; the comma inside `B` is at level
    // 2, and commas in parentheses are hidden in their group. A trailing comma gives one too many,
    // which merely reserves more room.
    std::size_t n = 1;
    int level = 0;
    for (std::uint32_t i = pos_; i < end_; ++i) {
      const TokenTree& t = t_[i];
      if (t.kind != TokenKind::Punct || t.text.size() != 1) continue;
      char c = t.text[0];
      if (c == '<') {
        ++level;
      } else if (c == '>') {
        bool arrow = i > pos_ && t_[i - 1].is_punct('-') && t_[i - 1].spacing == Spacing::Joint;
        if (!arrow && --level == 0) break;
      } else if (c == ',' && level == 1) {
        ++n;
      } else if (c == ';') {
        break;
      }
    }
    return n;
  }

  AngleArgs parse_angle_args(bool turbofish) {
    AngleArgs a;
    parse_angle_args_into(a, turbofish);
    return a;
  }
  // The same, into `a` (a fresh node).
  void parse_angle_args_into(AngleArgs& a, bool turbofish) {
    a.turbofish = turbofish;
    // The caller has just stepped over the `::` of a turbofish, and the range takes those two
    // trees back in.
    std::uint32_t b = turbofish ? pos_ - 2 : pos_;
    // Opened while the cursor is still on the `<`, so a nesting error points there.
    Deeper level(*this);
    a.args.reserve(angle_arg_count());
    ++pos_;  // `<`
    for (;;) {
      // This test at the top of the loop ends both an empty `<>` and a list with a trailing comma.
      // As `>>` is two trees, in `Vec<Vec<u8>>` the inner list takes the first `>` and the outer
      // list the second, with no splitting needed.
      if (punct('>')) {
        ++pos_;
        break;
      }
      parse_generic_arg_into(a.args.emplace_back());
      // Goes back to the top, where the `>` is consumed.
      if (punct('>')) continue;
      if (!single(',')) expected("`,` or `>`");
      ++pos_;
    }
    a.tokens = range_from(b);
  }

  // A constant argument: a literal, a negated literal, a block, or `true` /
  // `false`.
  // An invisible group counts when it holds one (a `$n:literal` or
  // `$e:expr` fragment).
  bool at_const_arg() const {
    // A bare name such as `N` is not recognised here and is read as a type path, since the trees
    // alone do not tell a constant parameter from a type.
    const TokenTree* t = peek();
    if (!t) return false;
    if (t->is_literal() || t->is_group(Delimiter::Brace)) return true;
    if (word(*t, "true") || word(*t, "false")) return true;
    if (t->is_group(Delimiter::None)) return starts_const(t->stream());
    return t->is_punct('-') && peek(1) && peek(1)->is_literal();
  }
  static bool starts_const(const TokenStream& c) {
    // Walks through nested invisible groups in a loop, not by recursion. `guard` bounds the walk,
    // and a group still invisible at the bound yields false, which sends it to the type reader
    // with its own depth check.
    int guard = 0;
    const TokenStream* s = &c;
    while (!s->empty() && s->front().is_group(Delimiter::None) && ++guard < kMaxNestingDepth)
      s = &s->front().stream();
    if (s->empty()) return false;
    const TokenTree& f = s->front();
    return f.is_literal() || f.is_group(Delimiter::Brace) || word(f, "true") ||
           word(f, "false") || (f.is_punct('-') && s->size() > 1 && (*s)[1].is_literal());
  }
  // Relies on at_const_arg having matched. The argument is then one tree, or two with a minus
  // sign: `{ N + 1 }` moves the cursor by 1 and `-1` by 2.
  Expr parse_const_arg() {
    Expr e;
    std::uint32_t b = pos_;
    if (punct('-')) ++pos_;
    ++pos_;
    e.tokens = range_from(b);
    return e;
  }

  void parse_generic_arg_into(GenericArg& g) {
    std::uint32_t b = pos_;
    // The order of the tests matters: constants go before types because `true` and `-1` could not
    // be read as types, and bindings go before types because `Item` alone would pass for a path.
    if (lifetime_at()) {
      g.kind = GenericArgKind::Lifetime;
      g.lifetime = parse_lifetime();
    } else if (at_const_arg()) {
      g.kind = GenericArgKind::Const;
      g.expr = parse_const_arg();
    } else if (peek() && is_name(*peek()) &&
               (single('=', 1) || single(':', 1) || (punct('<', 1) && angle_then_binding(1)))) {
      // Reached for a name followed by a lone `=` or `:`, or by its own `<...>` and then one of
      // them. `T::Item` does not get here, since the first colon of `::` is not lone, and is read
      // as a type.
      parse_binding_arg(g);
    } else {
      g.kind = GenericArgKind::Type;
      parse_type_into(g.type.emplace(), true);
    }
    g.tokens = range_from(b);
  }

  // `Item = T`, `Item<'a> = T`, `N = 3`, `Item: Bound`.
  [[gnu::noinline]] void parse_binding_arg(GenericArg& g) {
    g.ident = next();
    if (punct('<')) parse_angle_args_into(g.generics.emplace(), false);
    if (single(':')) {
      ++pos_;
      g.kind = GenericArgKind::Constraint;
      parse_bounds_into(g.bounds, true);
    } else {
      // What is not a lone `:` here must be `=`, as parse_generic_arg_into tested for one of the
      // two before calling.
      ++pos_;  // `=`
      if (at_const_arg()) {
        g.kind = GenericArgKind::AssocConst;
        g.expr = parse_const_arg();
      } else {
        g.kind = GenericArgKind::AssocType;
        parse_type_into(g.type.emplace(), true);
      }
    }
  }

  // ---- bounds ----

  BoundLifetimes parse_for_lifetimes() {
    BoundLifetimes f;
    parse_for_lifetimes_into(f);
    return f;
  }
  [[gnu::noinline]] void parse_for_lifetimes_into(BoundLifetimes& f) {
    std::uint32_t b = pos_;
    ++pos_;  // `for`
    if (!punct('<')) expected("`<`");
    ++pos_;
    // An empty `for<>` and a trailing comma both end the loop here. At the end of the input this
    // test stays false, but parse_lifetime then throws, so the loop cannot run on.
    while (!punct('>')) {
      // Attributes on the lifetimes are stepped over and dropped; they remain visible through the
      // range alone.
      parse_outer_attrs();
      f.lifetimes.push_back(parse_lifetime());
      if (punct('>')) break;
      expect_punct(',');
    }
    ++pos_;
    f.tokens = range_from(b);
  }

  // Also decides whether a list goes on after a `+`: before `,`, `>`, `=` or `{` this is false, so
  // the `+` counts as trailing.
  bool at_bound_start() const {
    const TokenTree* t = peek();
    if (!t) return false;
    if (lifetime_at() || t->is_punct('?') || t->is_group(Delimiter::Parenthesis) ||
        t->is_group(Delimiter::None) || word(*t, "for") || word(*t, "use"))
      return true;
    return at_path_start();
  }

  // Parses one bound into `bd` (a fresh node), in place.
  void parse_bound_into(TypeParamBound& bd) {
    std::uint32_t b = pos_;
    if (lifetime_at()) {
      bd.kind = BoundKind::Lifetime;
      bd.lifetime = parse_lifetime();
    } else if (group(Delimiter::Parenthesis)) {
      parse_paren_bound(bd);
    } else if (ident("use") && punct('<', 1)) {
      ++pos_;
      bd.kind = BoundKind::Use;
      // A `use<...>` bound has no path, and its arguments are read just to find the closing `>`.
      // What it captured can be seen through `bd.tokens`.
      bd.path.tokens = range(pos_, pos_);
      AngleArgs skipped;
      parse_angle_args_into(skipped, false);
    } else {
      bd.kind = BoundKind::Trait;
      if (punct('?')) {
        bd.maybe = true;
        ++pos_;
      }
      if (ident("for")) parse_for_lifetimes_into(bd.for_lifetimes.emplace());
      // The `?` is accepted on either side of the lifetimes, `?for<'a> T` or `for<'a> ?T`, but not
      // on both: a second one is left unread and fails the path test below.
      if (!bd.maybe && punct('?')) {
        bd.maybe = true;
        ++pos_;
      }
      if (!at_path_start() && !group(Delimiter::None)) expected("trait bound");
      parse_path_into(bd.path, true);
    }
    bd.tokens = range_from(b);
  }

  [[gnu::noinline]] void parse_paren_bound(TypeParamBound& bd) {
    // The recursive call sets the range to the content of the parentheses; on return
    // parse_bound_into widens it to the whole group.
    Parser in = enter(next());
    in.parse_bound_into(bd);
    in.expect_end("`)`");
    bd.parenthesized = true;
  }

  // `A + B + 'a` (a trailing `+` allowed). `allow_empty`: zero bounds is
  // fine (`T:`); otherwise one is required. Without `plus`, one bound only.
  std::vector<TypeParamBound> parse_bounds(bool allow_empty, bool plus = true) {
    std::vector<TypeParamBound> out;
    parse_bounds_into(out, allow_empty, plus);
    return out;
  }
  // The same, appended to `out`.
  void parse_bounds_into(std::vector<TypeParamBound>& out, bool allow_empty, bool plus = true) {
    if (!at_bound_start()) {
      if (!allow_empty) expected("trait bound");
      return;
    }
    for (;;) {
      parse_bound_into(out.emplace_back());
      // Without `plus` the `+` is left unread, so the enclosing reader can decide what it belongs
      // to.
      if (!plus || !single('+')) break;
      ++pos_;
      // Here the `+` is already consumed, which is how `A + B + {` ends with two bounds and the
      // cursor on the brace.
      if (!at_bound_start()) break;
    }
  }

  // ---- types ----

  Type parse_type(bool allow_plus) {
    Type ty;
    parse_type_into(ty, allow_plus);
    return ty;
  }

  // A type on the heap, built in place.
  Box<Type> parse_boxed_type(bool allow_plus) {
    auto p = std::make_shared<Type>();
    parse_type_into(*p, allow_plus);
    Box<Type> b;
    b.ptr = std::move(p);
    return b;
  }

  // Parses a type into `ty` (a fresh node), in place. Every form but the
  // plainest is read out of line, so that the frames of a deep recursion
  // stay small.
  void parse_type_into(Type& ty, bool allow_plus) {
    // Dispatches on the first tree, then sets the range once for all forms. `allow_plus` says
    // whether `A + B` may be read as a trait object; it is false after `&`, `*`, a function type's
    // `->` and `as`, where the `+` belongs to something outside the type.
    std::uint32_t b = pos_;
    const TokenTree* t = peek();
    if (!t) expected("type");
    if (t->is_group()) {
      parse_group_type(ty);
    } else if (t->kind == TokenKind::Punct) {
      char c = t->text[0];
      if (c == '!') {
        ty.kind = TypeKind::Never;
        ++pos_;
      } else if (c == '*' || c == '&') {
        parse_pointer_type(ty);
      } else if (c == '<') {
        parse_qpath(ty);
      } else if (at_path_start()) {
        // The punct here is the `:` of a leading `::`, as in `::std::string::String`.
        parse_path_type(ty, allow_plus);
      } else {
        expected("type");
      }
    } else if (t->kind == TokenKind::Ident && (word(*t, "_") || !at_path_start())) {
      // `_` would pass at_path_start, so it is tested before it. Other identifiers that cannot
      // start a path are reserved words, and parse_keyword_type accepts those that open a type.
      parse_keyword_type(ty, allow_plus, b);
    } else if (at_path_start()) {
      parse_path_type(ty, allow_plus);
    } else {
      expected("type");
    }
    ty.tokens = range_from(b);
  }

  // `(...)`, `[...]`, or an invisible group.
  [[gnu::noinline]] void parse_group_type(Type& ty) {
    const TokenTree& g = *peek();
    switch (g.delimiter) {
      case Delimiter::None: {
        // The invisible group stays in the tree as a Group node with one element, so code that
        // looks for a path must unwrap it, as parse_impl_rest does.
        ty.kind = TypeKind::Group;
        Parser in = enter(next());
        in.parse_type_into(ty.elems.emplace_back(), true);
        in.expect_end("end of type");
        break;
      }
      case Delimiter::Parenthesis: {
        Parser in = enter(next());
        // Starts as a tuple and becomes Paren if one type fills the group with no comma: `()` is a
        // tuple of none, `(T)` is Paren, and `(T,)` is a tuple of one because a comma is still
        // left after `T`.
        ty.kind = TypeKind::Tuple;
        if (!in.at_end()) {
          ty.elems.reserve(in.count_commas());
          in.parse_type_into(ty.elems.emplace_back(), true);
          if (in.at_end()) {
            ty.kind = TypeKind::Paren;
          } else {
            while (!in.at_end()) {
              in.expect_punct(',');
              if (in.at_end()) break;
              in.parse_type_into(ty.elems.emplace_back(), true);
            }
          }
        }
        break;
      }
      case Delimiter::Bracket: {
        Parser in = enter(next());
        // An element type is required, so an empty `[]` fails with the end-of-input error at the
        // bracket group.
        in.parse_type_into(ty.elems.emplace_back(), true);
        if (in.at_end()) {
          ty.kind = TypeKind::Slice;
        } else {
          ty.kind = TypeKind::Array;
          in.expect_punct(';');
          std::uint32_t eb = in.pos_;
          // Throws when nothing follows the `;`, so the length of an Array node is not empty. The
          // tokens are kept unevaluated.
          in.skip_expr();
          ty.len.tokens = in.range_from(eb);
          in.expect_end("`]`");
        }
        break;
      }
      case Delimiter::Brace:
        expected("type");
    }
  }

  // `*const T`, `*mut T`, `&'a mut T`.
  [[gnu::noinline]] void parse_pointer_type(Type& ty) {
    Deeper level(*this);
    // Takes one tree, so `&&T` needs no special case: the first `&` is read here and the second by
    // the recursive call, giving a reference to a reference.
    if (next().is_punct('*')) {
      ty.kind = TypeKind::Ptr;
      if (ident("mut")) {
        ty.is_mut = true;
      } else if (!ident("const")) {
        expected("`const` or `mut`");
      }
      // Steps over the `const` or `mut`; one of them is mandatory after `*`, so a plain `*T` has
      // failed by now.
      ++pos_;
    } else {
      ty.kind = TypeKind::Reference;
      if (lifetime_at()) ty.lifetime = parse_lifetime();
      if (ident("mut")) {
        ty.is_mut = true;
        ++pos_;
      }
    }
    // The pointee takes no `+`: `&A + B` stops after `A`.
    parse_type_into(ty.elems.emplace_back(), false);
  }

  // A type that starts with a keyword: `_`, `fn`, `unsafe`, `extern`, `for`,
  // `impl`, `dyn`. The keyword is told apart out of line, so that the frame
  // that stays on the stack while the type is read is small.
  [[gnu::noinline]] void parse_keyword_type(Type& ty, bool allow_plus, std::uint32_t b) {
    switch (type_keyword()) {
      case '_':
        ty.kind = TypeKind::Infer;
        ++pos_;
        break;
      case 'f':
        parse_bare_fn(ty);
        break;
      case 'F':
        // `b` is passed on so that the first bound of a `for<'a> Trait<'a>` type can start its
        // range at the `for`.
        parse_for_type(ty, allow_plus, b);
        break;
      case 'i':
        ty.kind = TypeKind::ImplTrait;
        ++pos_;
        // `allow_plus` limits the list: with it off, as in `&impl A + B`, one bound is read and `+
        // B` stays outside.
        parse_bounds_into(ty.bounds, false, allow_plus);
        break;
      case 'd':
        ty.kind = TypeKind::TraitObject;
        ty.dyn_token = true;
        ++pos_;
        parse_bounds_into(ty.bounds, false, allow_plus);
        break;
      default:
        expected("type");
    }
  }
  // `_`, 'f' (a function type), 'F' (`for`), 'i' (`impl`), 'd' (`dyn`), or 0.
  [[gnu::noinline]] char type_keyword() const {
    const TokenTree& t = *peek();
    if (word(t, "_")) return '_';
    if (word(t, "fn") || word(t, "unsafe") || word(t, "extern")) return 'f';
    if (word(t, "for")) return 'F';
    if (word(t, "impl")) return 'i';
    if (word(t, "dyn") && !ops("::", 1)) return 'd';
    return 0;
  }

  // `for<'a> fn(...)`, or `for<'a> Trait<'a>`: a trait object written
  // without `dyn`.
  [[gnu::noinline]] void parse_for_type(Type& ty, bool allow_plus, std::uint32_t b) {
    // Both forms share this prefix, so the lifetimes are read first and then moved to where they
    // belong: to the function type itself, or to the first bound of the trait object.
    BoundLifetimes f = parse_for_lifetimes();
    if (ident("fn") || ident("unsafe") || ident("extern")) {
      ty.for_lifetimes = std::move(f);
      parse_bare_fn(ty);
      return;
    }
    ty.kind = TypeKind::TraitObject;
    TypeParamBound& first = ty.bounds.emplace_back();
    first.for_lifetimes = std::move(f);
    parse_path_into(first.path, true);
    first.tokens = range_from(b);
    if (allow_plus && single('+')) {
      ++pos_;
      // Zero bounds are allowed here, which makes a trailing `+` after the first one legal.
      parse_bounds_into(ty.bounds, true);
    }
  }

  // A path, a macro call (`m!(...)`), or a trait object written without
  // `dyn` (`Trait + Send`).
  [[gnu::noinline]] void parse_path_type(Type& ty, bool allow_plus) {
    ty.kind = TypeKind::Path;
    parse_path_into(ty.path, true);
    // Needs a delimited group right after the `!`. An invisible group does not make a macro call,
    // and the `!` then stays unread.
    if (single('!') && peek(1) && peek(1)->is_group() && peek(1)->delimiter != Delimiter::None) {
      ty.kind = TypeKind::Macro;
      ++pos_;
      ty.mac_group = range(pos_, pos_ + 1);
      ++pos_;
    } else if (allow_plus && single('+')) {
      TypeParamBound& first = ty.bounds.emplace_back();
      // The range is copied before the path is moved into the bound, since the moved-from path
      // should not be read. Resetting `ty.path` below leaves the trait object with an empty path.
      first.tokens = ty.path.tokens;
      first.path = std::move(ty.path);
      ty.kind = TypeKind::TraitObject;
      ty.path = Path{};
      ++pos_;
      parse_bounds_into(ty.bounds, true);
    }
  }

  // `<T as Trait>::Assoc` or `<T>::Assoc`.
  void parse_qpath(Type& ty) {
    std::uint32_t b = pos_;
    ty.kind = TypeKind::Path;
    // Lives to the end of the method, so arguments of the segments after the `>` count one level
    // deeper as well.
    Deeper level(*this);
    ++pos_;  // `<`
    QSelf q;
    // A `+` is allowed because `as` or `>` marks the end, as in `<dyn A + B as C>::D`.
    q.type = parse_boxed_type(true);
    Path p;
    if (ident("as")) {
      ++pos_;
      q.has_as = true;
      if (ops("::")) {
        p.leading_colon = true;
        pos_ += 2;
      }
      parse_segments(p, true);
      // Trait and associated segments share one list, and this is the index of the first segment
      // after the `>`. `<T as a::Tr>::X` gives the segments a, Tr, X and position 2.
      q.position = p.segments.size();
    }
    if (!punct('>')) expected("`>`");
    ++pos_;
    q.tokens = range_from(b);
    // At least one segment must follow, so a bare `<T>` is refused as a type.
    expect_ops("::");
    parse_segments(p, true);
    p.tokens = range_from(b);
    ty.qself = std::move(q);
    ty.path = std::move(p);
  }

  // Whether `...` (a variadic marker) stands here.
  bool at_dots3() const { return ops("..."); }

  void parse_bare_fn(Type& ty) {
    ty.kind = TypeKind::BareFn;
    // The qualifiers are taken in the fixed order `unsafe`, `extern`, `fn`; in another order
    // expect_ident fails at the misplaced word.
    if (ident("unsafe")) {
      ty.is_unsafe = true;
      ++pos_;
    }
    if (ident("extern")) {
      std::uint32_t ab = pos_++;
      // The ABI string is optional: for a bare `extern` the range holds that keyword alone.
      if (peek() && peek()->is_literal()) ++pos_;
      ty.abi = range_from(ab);
    }
    expect_ident("fn");
    parse_bare_fn_params(ty, expect_group(Delimiter::Parenthesis, "`(`"));
    if (ops("->")) {
      Deeper level(*this);
      pos_ += 2;
      ty.fn_output = parse_boxed_type(false);
    }
  }

  [[gnu::noinline]] void parse_bare_fn_params(Type& ty, const TokenTree& g) {
    Parser in = enter(g);
    while (!in.at_end()) {
      // Taken before the attributes, which are not stored on the argument but stay inside its
      // range.
      std::uint32_t ab = in.pos_;
      in.parse_outer_attrs();
      // The lone colon tells a named parameter from a type: `x: T` is named, while in `a::B` the
      // first colon is part of `::`.
      bool named = in.peek() && (is_name(*in.peek()) || in.ident("_")) && in.single(':', 1);
      if (in.at_dots3() || in.at_named_variadic()) {
        // `...` is three trees, and a name with its colon adds two. After it just one trailing
        // comma may follow, so a variadic marker comes last.
        in.pos_ += named ? 5 : 3;
        ty.variadic = in.range_from(ab);
        if (!in.at_end()) in.expect_punct(',');
        in.expect_end("`)`");
        break;
      }
      BareFnArg& arg = ty.fn_inputs.emplace_back();
      if (named) {
        arg.name = in.next();
        ++in.pos_;
      }
      in.parse_type_into(arg.ty, true);
      arg.tokens = in.range_from(ab);
      if (in.at_end()) break;
      in.expect_punct(',');
    }
  }

  // ---- expressions ----

  // Keywords after which an operand follows.
  static bool operand_keyword(std::string_view s) {
    // After one of these words a `|` opens a closure and a `<` a qualified path. After another
    // identifier skip_expr takes the same characters for binary operators.
    return same(s, "return") || same(s, "break") || same(s, "in") || same(s, "if") || same(s, "while") ||
           same(s, "match") || same(s, "let") || same(s, "else") || same(s, "move") || same(s, "async") ||
           same(s, "unsafe") || same(s, "box") || same(s, "mut") || same(s, "ref") || same(s, "yield") ||
           same(s, "const") || same(s, "static") || same(s, "loop") || same(s, "for") || same(s, "dyn");
  }

  // Moves past one expression: up to the first top-level `,` or `;` (or the
  // end). Groups are taken whole; casts, turbofish and qualified paths read
  // their types so that their commas and angle brackets do not end it.
  void skip_expr() {
    std::uint32_t b = pos_;
    // True where an operand may begin, which it may at the start. This flag alone separates `|x|
    // x` from `a | b`, and `<T as X>::Y` from `a < b`.
    bool operand = true;
    while (!at_end()) {
      const TokenTree& t = t_[pos_];
      if (t.is_punct(',') || t.is_punct(';')) break;
      if (t.is_punct('|') && operand) {
        skip_closure_params();
        if (ops("->")) {
          pos_ += 2;
          // The return type is read as a type so that a comma inside its `<...>` does not end the
          // expression; the node is thrown away.
          parse_type(false);
        }
        operand = true;
        continue;
      }
      if (word(t, "as")) {
        ++pos_;
        // In `x as Foo<A, B>, y` this steps past the inner comma and stops at the outer one. No
        // `+` is allowed, so in `x as u8 + 1` the addition stays part of the expression.
        parse_type(false);
        operand = false;
        continue;
      }
      if (ops("::") && punct('<', 2)) {
        pos_ += 2;
        parse_angle_args(true);
        operand = false;
        continue;
      }
      if (t.is_punct('<') && operand) {
        Type q;
        parse_qpath(q);
        operand = false;
        continue;
      }
      ++pos_;
      switch (t.kind) {
        // Taking the run whole keeps the second `|` of `a || b` from being met with `operand` set
        // and mistaken for the start of a closure.
        case TokenKind::Punct:
          // A joint run (`<<`, `->`, `&&`) is one operator.
          while (t_[pos_ - 1].spacing == Spacing::Joint && punct_at_pos()) ++pos_;
          // `?` follows a finished operand, so a `<` or `|` after it is a binary operator. After
          // other puncts an operand is expected.
          operand = !t.is_punct('?');
          break;
        case TokenKind::Ident:
          operand = operand_keyword(t.text);
          break;
        // A literal or a group completes an operand.
        default:
          operand = false;
      }
    }
    // An expression must contain at least one tree; an empty one, or one that starts at a `,` or
    // `;`, is an error.
    if (pos_ == b) expected("expression");
  }

  bool punct_at_pos() const { return !at_end() && t_[pos_].is_punct(); }

  // `|pats|` or `||` of a closure.
  void skip_closure_params() {
    if (ops("||")) {
      pos_ += 2;
      return;
    }
    // The parameters are not analysed: the scan stops at the next `|` on this level. One inside
    // parentheses, as in `|(A | B)| x`, is hidden in its group.
    ++pos_;
    while (!at_end() && !punct('|')) ++pos_;
    if (at_end()) expected("`|`");
    ++pos_;
  }

  Expr parse_expr_here() {
    Expr e;
    std::uint32_t b = pos_;
    skip_expr();
    e.tokens = range_from(b);
    return e;
  }

  // ---- generics ----

  // Whether a `<` here opens generic parameters (and not a qualified path
  // such as `impl <T as Trait>::Assoc {}`).
  bool at_generic_params() const {
    // For `<T as Trait>` the tree after `T` is the identifier `as`, so the last line gives false
    // and the `<` is left for the type reader. `<a::B as C>` fails as well, since the colon after
    // `a` is not lone.
    if (!punct('<')) return false;
    if (punct('>', 1) || punct('#', 1) || lifetime_at(1) || ident("const", 1)) return true;
    const TokenTree* n = peek(1);
    if (!n || !is_name(*n)) return false;
    return punct('>', 2) || punct(',', 2) || single(':', 2) || single('=', 2);
  }

  Generics parse_generics() {
    Generics g;
    parse_generics_into(g);
    return g;
  }

  // Reads an optional list: without a `<` nothing is consumed. The where clause is left to the
  // callers, because it may stand after fields, parameters or a return type.
  void parse_generics_into(Generics& g) {
    std::uint32_t b = pos_;
    if (punct('<')) {
      ++pos_;
      for (;;) {
        if (punct('>')) {
          ++pos_;
          break;
        }
        g.params.push_back(parse_generic_param());
        if (punct('>')) continue;
        if (!single(',')) expected("`,` or `>`");
        ++pos_;
      }
    }
    g.tokens = range_from(b);
  }

  GenericParam parse_generic_param() {
    GenericParam p;
    std::uint32_t b = pos_;
    p.attrs = parse_outer_attrs();
    if (lifetime_at()) {
      p.kind = GenericParamKind::Lifetime;
      p.lifetime = parse_lifetime();
      if (single(':')) {
        ++pos_;
        p.lifetime_bounds = parse_lifetime_bounds();
      }
    } else if (ident("const")) {
      p.kind = GenericParamKind::Const;
      ++pos_;
      p.ident = expect_name();
      expect_punct(':');
      parse_type_into(p.const_type.emplace(), false);
      if (single('=')) {
        ++pos_;
        if (at_const_arg()) {
          p.default_value = parse_const_arg();
        } else if (at_path_start()) {
          Expr e;
          std::uint32_t eb = pos_;
          // Read just to find where the path ends; the default is kept as an expression over the
          // same trees, so the Path is dropped. Parentheses are not accepted as arguments here.
          parse_path(false);
          e.tokens = range_from(eb);
          p.default_value = std::move(e);
        } else {
          expected("constant expression");
        }
      }
    } else {
      p.kind = GenericParamKind::Type;
      p.ident = expect_name();
      if (single(':')) {
        ++pos_;
        // Bounds may be empty, so `T:` is accepted, and they must come before the default.
        p.bounds = parse_bounds(true);
      }
      if (single('=')) {
        ++pos_;
        parse_type_into(p.default_type.emplace(), true);
      }
    }
    p.tokens = range_from(b);
    return p;
  }

  // `where` predicates up to a brace group, `;`, `=` or the end.
  Opt<WhereClause> parse_where() {
    if (!ident("where")) return std::nullopt;
    WhereClause w;
    std::uint32_t b = pos_++;
    for (;;) {
      // Tested before each predicate, so a `where` with none and a list with a trailing comma are
      // both accepted.
      if (at_end() || group(Delimiter::Brace) || punct(';') || single('=')) break;
      w.predicates.push_back(parse_where_predicate());
      // Without a comma the clause ends, and whatever follows is judged by the caller.
      if (!single(',')) break;
      ++pos_;
    }
    w.tokens = range_from(b);
    return w;
  }

  WherePredicate parse_where_predicate() {
    WherePredicate p;
    std::uint32_t b = pos_;
    if (lifetime_at()) {
      p.kind = WherePredicateKind::Lifetime;
      p.lifetime = parse_lifetime();
      expect_punct(':');
      p.lifetime_bounds = parse_lifetime_bounds();
    } else {
      p.kind = WherePredicateKind::Type;
      // Taken here because parse_type_into would read the `for<...>` as the start of a type and
      // attach the lifetimes to that instead of the predicate.
      if (ident("for") && punct('<', 1)) p.for_lifetimes = parse_for_lifetimes();
      parse_type_into(p.bounded.emplace(), true);
      expect_punct(':');
      p.bounds = parse_bounds(true);
    }
    p.tokens = range_from(b);
    return p;
  }

  // ---- fields and items ----

  // How many of the remaining trees satisfy `pred`, plus one: a cheap bound
  // for reserving lists (separators, item ends).
  template <class Pred>
  std::size_t count_top_level(Pred pred) const {
    // Starts at 1 because n separators split up to n + 1 entries; a trailing separator makes it
    // one too many.
    std::size_t n = 1;
    for (std::uint32_t i = pos_; i < end_; ++i) n += pred(t_[i]) ? 1 : 0;
    return n;
  }
  std::size_t count_commas() const {
    return count_top_level([](const TokenTree& t) { return t.is_punct(','); });
  }

  Fields parse_named_fields() {
    Fields f;
    f.kind = FieldsKind::Named;
    // The range is taken before next moves the cursor, so it covers the brace group itself.
    f.tokens = range(pos_, pos_ + 1);
    Parser in = enter_item(next());
    // Like the other counts, this just avoids regrowth. `fd` stays valid in any case, since the
    // list is not extended while a field is being filled.
    f.fields.reserve(in.count_commas());
    while (!in.at_end()) {
      Field& fd = f.fields.emplace_back();
      std::uint32_t b = in.pos_;
      fd.attrs = in.parse_outer_attrs();
      fd.vis = in.parse_vis();
      fd.ident = in.expect_name();
      in.expect_punct(':');
      in.parse_type_into(fd.ty, true);
      fd.tokens = in.range_from(b);
      // Ends the loop for a last field without a comma; a trailing comma is instead caught by the
      // loop condition.
      if (in.at_end()) break;
      in.expect_punct(',');
    }
    return f;
  }

  Fields parse_unnamed_fields() {
    Fields f;
    f.kind = FieldsKind::Unnamed;
    f.tokens = range(pos_, pos_ + 1);
    Parser in = enter_item(next());
    f.fields.reserve(in.count_commas());
    while (!in.at_end()) {
      Field& fd = f.fields.emplace_back();
      std::uint32_t b = in.pos_;
      fd.attrs = in.parse_outer_attrs();
      // parse_vis decides whether parentheses after `pub` are a restriction or the field's type,
      // so the type reader starts at the right tree.
      fd.vis = in.parse_vis();
      in.parse_type_into(fd.ty, true);
      fd.tokens = in.range_from(b);
      if (in.at_end()) break;
      in.expect_punct(',');
    }
    return f;
  }

  Fields unit_fields() const {
    Fields f;
    f.kind = FieldsKind::Unit;
    f.tokens = range(pos_, pos_);
    return f;
  }

  void parse_struct_body(TypeItem& it) {
    // The clause stands before a brace body, `struct S<T> where T: X { ... }`, but after a tuple
    // body, `struct S<T>(T) where T: X;`. Once one has been read here, a parenthesised body is no
    // longer accepted.
    it.generics.where_clause = parse_where();
    if (!it.generics.where_clause && group(Delimiter::Parenthesis)) {
      it.fields = parse_unnamed_fields();
      it.generics.where_clause = parse_where();
      if (!punct(';')) expected("`;`");
      it.semi = next();
    } else if (group(Delimiter::Brace)) {
      it.fields = parse_named_fields();
    } else if (punct(';')) {
      it.fields = unit_fields();
      it.semi = next();
    } else {
      // After a where clause a tuple body and a second `where` are ruled out, so the message lists
      // just what can still follow.
      expected(it.generics.where_clause ? "`{` or `;`" : "`where`, `{`, `(` or `;`");
    }
  }

  void parse_variants(TypeItem& it) {
    it.variants_group = range(pos_, pos_ + 1);
    Parser in = enter_item(next());
    it.variants.reserve(in.count_commas());
    while (!in.at_end()) {
      Variant& v = it.variants.emplace_back();
      std::uint32_t b = in.pos_;
      v.attrs = in.parse_outer_attrs();
      v.vis = in.parse_vis();
      v.ident = in.expect_name();
      if (in.group(Delimiter::Brace)) {
        v.fields = in.parse_named_fields();
      } else if (in.group(Delimiter::Parenthesis)) {
        v.fields = in.parse_unnamed_fields();
      } else {
        v.fields = in.unit_fields();
      }
      if (in.single('=')) {
        ++in.pos_;
        // Stops at the comma that separates the variants, or at the end of the group.
        v.discriminant = in.parse_expr_here();
      }
      v.tokens = in.range_from(b);
      if (in.at_end()) break;
      in.expect_punct(',');
    }
  }

  // `union` is an ordinary identifier elsewhere, so it counts as the keyword just when a name
  // follows.
  bool at_union() const { return ident("union") && peek(1) && is_name(*peek(1)); }

  // The rest of a struct, enum or union after its attributes and visibility.
  TypeItem parse_type_item_rest(std::uint32_t b, std::vector<Attribute> attrs, Visibility vis) {
    TypeItem it;
    it.attrs = std::move(attrs);
    it.vis = std::move(vis);
    if (ident("struct")) {
      it.kind = TypeItemKind::Struct;
      it.keyword = next();
      it.ident = expect_name();
      parse_generics_into(it.generics);
      parse_struct_body(it);
    } else if (ident("enum")) {
      it.kind = TypeItemKind::Enum;
      it.keyword = next();
      it.ident = expect_name();
      parse_generics_into(it.generics);
      it.generics.where_clause = parse_where();
      if (!group(Delimiter::Brace)) expected("`{`");
      parse_variants(it);
    } else if (at_union()) {
      it.kind = TypeItemKind::Union;
      it.keyword = next();
      it.ident = expect_name();
      parse_generics_into(it.generics);
      it.generics.where_clause = parse_where();
      if (!group(Delimiter::Brace)) expected("`{`");
      it.fields = parse_named_fields();
    } else {
      expected("`struct`, `enum` or `union`");
    }
    it.tokens = range_from(b);
    return it;
  }

  // Skips the optional qualifiers in their fixed order and asks for `fn` at the end. `const unsafe
  // extern "C" fn` takes `k` from 0 to 4, while `const N: T` stops at `N` and gives false.
  bool at_fn_start(std::uint32_t k = 0) const {
    if (ident("const", k)) ++k;
    if (ident("async", k)) ++k;
    if (ident("unsafe", k)) ++k;
    if (ident("extern", k)) {
      ++k;
      if (peek(k) && peek(k)->is_literal()) ++k;
    }
    return ident("fn", k);
  }

  void parse_signature_into(Signature& sg) {
    std::uint32_t b = pos_;
    // The comma expression steps over the keyword and sets the flag together, so the two cannot
    // get out of step.
    if (ident("const")) sg.is_const = (++pos_, true);
    if (ident("async")) sg.is_async = (++pos_, true);
    if (ident("unsafe")) sg.is_unsafe = (++pos_, true);
    if (ident("extern")) {
      std::uint32_t ab = pos_++;
      if (peek() && peek()->is_literal()) ++pos_;
      sg.abi = range_from(ab);
    }
    sg.fn_token = expect_ident("fn");
    sg.ident = expect_name();
    parse_generics_into(sg.generics);
    if (!group(Delimiter::Parenthesis)) expected("`(`");
    sg.inputs_group = range(pos_, pos_ + 1);
    Parser in = enter_item(next());
    sg.inputs.reserve(in.count_commas());
    while (!in.at_end()) {
      std::uint32_t ab = in.pos_;
      // Attributes are read before the kind of parameter is known. A normal parameter receives
      // them, while a variadic one has them in its range alone.
      std::vector<Attribute> attrs = in.parse_outer_attrs();
      bool named = in.at_named_variadic();
      if (named || in.at_dots3()) {
        in.pos_ += named ? 5 : 3;
        sg.variadic = in.range_from(ab);
        if (!in.at_end()) in.expect_punct(',');
        in.expect_end("`)`");
        break;
      }
      in.parse_fn_arg_into(sg.inputs.emplace_back(), ab, std::move(attrs));
      if (in.at_end()) break;
      in.expect_punct(',');
    }
    if (ops("->")) {
      pos_ += 2;
      // Here a `+` is allowed, unlike after the `->` of a function type, so `fn f() -> impl A + B`
      // takes both bounds.
      parse_type_into(sg.output.emplace(), true);
    }
    sg.generics.where_clause = parse_where();
    // Ends after the where clause: the body or `;` is not part of the signature.
    sg.tokens = range_from(b);
  }

  // `args: ...` or `_: ...`: a named variadic parameter.
  bool at_named_variadic() const {
    const TokenTree* t = peek();
    return t && (is_name(*t) || word(*t, "_")) && single(':', 1) && ops("...", 2);
  }

  // Whether a receiver (`self`, `mut self`, `&'a mut self`) starts here.
  bool at_receiver() const {
    // For `&'a mut self`, `k` goes to 1 past the `&`, to 3 past the lifetime and to 4 past `mut`,
    // where `self` is found. A `self` followed by `::` starts a path and is treated as a pattern.
    std::uint32_t k = 0;
    if (punct('&')) {
      k = 1;
      if (lifetime_at(k)) k += 2;
      if (ident("mut", k)) ++k;
    } else if (ident("mut")) {
      k = 1;
    }
    return ident("self", k) && !ops("::", k + 1);
  }

  FnArg parse_fn_arg_rest(std::uint32_t b, std::vector<Attribute> attrs) {
    FnArg a;
    parse_fn_arg_into(a, b, std::move(attrs));
    return a;
  }

  void parse_fn_arg_into(FnArg& a, std::uint32_t b, std::vector<Attribute> attrs) {
    a.attrs = std::move(attrs);
    if (at_receiver()) {
      a.kind = FnArgKind::Receiver;
      Receiver& r = a.receiver;
      // The receiver's range starts here, after the attributes, while the argument's range starts
      // at `b` and includes them.
      std::uint32_t rb = pos_;
      if (punct('&')) {
        r.reference = true;
        ++pos_;
        if (lifetime_at()) r.lifetime = parse_lifetime();
      }
      if (ident("mut")) {
        r.is_mut = true;
        ++pos_;
      }
      r.self_token = next();
      // An explicit type, as in `self: Box<Self>`, is read for the form without `&`; after `&self`
      // a colon stays unread.
      if (!r.reference && single(':')) {
        ++pos_;
        parse_type_into(r.ty.emplace(), true);
      }
      r.tokens = range_from(rb);
    } else {
      a.kind = FnArgKind::Typed;
      a.pat = parse_param_pat();
      if (!single(':')) expected("`:`");
      a.colon = next();
      parse_type_into(a.ty, true);
    }
    a.tokens = range_from(b);
  }

  // A parameter's pattern, up to its lone `:`.
  Pat parse_param_pat() {
    Pat p;
    std::uint32_t b = pos_;
    if (group(Delimiter::None) && single(':', 1)) {
      // A `$p:pat` fragment: the pattern it holds, spanning the group.
      Parser in = enter(next());
      p = in.parse_param_pat();
      in.expect_end("end of pattern");
      // The inner call's range lies in the group's content; this one covers the group in the
      // stream of the parameter.
      p.tokens = range_from(b);
      return p;
    }
    // `ref` and `mut` are counted in `k` and not consumed yet. If the pattern turns out to be
    // another kind, the cursor is still at its start and skip_pattern covers them.
    std::uint32_t k = 0;
    bool by_ref = ident("ref");
    if (by_ref) ++k;
    bool is_mut = ident("mut", k);
    if (is_mut) ++k;
    const TokenTree* n = peek(k);
    // Inside an invisible group the pattern has no `:` after it, so the end of the reader counts
    // too. For `mut x` alone, `pos_` is 0, `k` is 1 and `end_` is 2, so 0 + 1 + 1 >= 2 holds.
    bool ends = pos_ + k + 1 >= end_;
    if (n && is_name(*n) && (ends || single(':', k + 1) || single('@', k + 1))) {
      p.kind = PatKind::Ident;
      p.by_ref = by_ref;
      p.is_mut = is_mut;
      // Now that the kind is settled, the cursor jumps over the counted keywords to the name.
      pos_ += k;
      p.ident = next();
      if (single('@')) {
        ++pos_;
        std::uint32_t sb = pos_;
        skip_pattern();
        p.subpat = range_from(sb);
      }
    } else if (ident("_") && (pos_ + 1 >= end_ || single(':', 1))) {
      p.kind = PatKind::Wild;
      ++pos_;
    } else {
      p.kind = PatKind::Other;
      skip_pattern();
    }
    p.tokens = range_from(b);
    return p;
  }

  // Moves past a pattern: up to a top-level lone `:` or `,`.
  void skip_pattern() {
    std::uint32_t b = pos_;
    bool start = true;
    while (!at_end()) {
      if (single(':') || punct(',')) break;
      // Taken as a pair, since the second colon on its own would pass the lone test above and end
      // the pattern in the middle of a path.
      if (ops("::")) {
        pos_ += 2;
        if (punct('<')) parse_angle_args(true);
        start = false;
        continue;
      }
      // Just at the start can a `<` open a qualified path such as `<T as X>::C`.
      if (start && punct('<')) {
        Type q;
        parse_qpath(q);
        start = false;
        continue;
      }
      ++pos_;
      start = false;
    }
    if (pos_ == b) expected("pattern");
  }

  void parse_assoc_item_into(AssocItem& it, bool in_trait) {
    std::uint32_t b = pos_;
    it.attrs = parse_outer_attrs();
    it.vis = parse_vis();
    // `default` is contextual: it is a qualifier when a function, `const` or `type` follows, and
    // can otherwise begin a macro call's path.
    if (ident("default") && (at_fn_start(1) || ident("const", 1) || ident("type", 1))) {
      it.defaultness = true;
      ++pos_;
    }
    // Tested before `const`, because `const fn` starts with the same word.
    if (at_fn_start()) {
      it.kind = AssocItemKind::Fn;
      parse_signature_into(it.sig);
      if (group(Delimiter::Brace)) {
        it.body = range(pos_, pos_ + 1);
        ++pos_;
      } else if (punct(';')) {
        // A function without a body gets an empty range; the `;` shows up just in the item's own
        // range.
        it.body = range(pos_, pos_);
        ++pos_;
      } else {
        expected("`{` or `;`");
      }
    } else if (ident("const")) {
      it.kind = AssocItemKind::Const;
      ++pos_;
      if (ident("_")) {
        it.ident = next();
      } else {
        it.ident = expect_name();
      }
      expect_punct(':');
      parse_type_into(it.ty.emplace(), true);
      // The value is optional in traits and impls alike. `in_trait` changes nothing but the
      // wording of the last error.
      if (single('=')) {
        ++pos_;
        it.value = parse_expr_here();
      }
      expect_punct(';');
    } else if (ident("type")) {
      it.kind = AssocItemKind::Type;
      ++pos_;
      it.ident = expect_name();
      parse_generics_into(it.generics);
      if (single(':')) {
        ++pos_;
        it.bounds = parse_bounds(true);
      }
      it.generics.where_clause = parse_where();
      if (single('=')) {
        ++pos_;
        parse_type_into(it.ty.emplace(), true);
      }
      // A where clause may stand before or after the `= T`; this second attempt is made if none
      // was found at the first place.
      if (!it.generics.where_clause) it.generics.where_clause = parse_where();
      expect_punct(';');
    } else if (at_path_start() && it.vis.kind == VisKind::Inherited) {
      it.kind = AssocItemKind::Macro;
      // Macro calls take no visibility, which the branch condition has checked, and their path has
      // no generic arguments.
      it.mac_path = parse_mod_path();
      expect_punct('!');
      const TokenTree* g = peek();
      if (!g || !g->is_group() || g->delimiter == Delimiter::None) expected("delimited group");
      it.mac_group = range(pos_, pos_ + 1);
      ++pos_;
      // A call with braces ends by itself, while `m!(...)` and `m![...]` need a `;`.
      if (g->delimiter != Delimiter::Brace) {
        expect_punct(';');
      }
    } else {
      expected(in_trait ? "trait item" : "impl item");
    }
    it.tokens = range_from(b);
  }

  // Inner attributes then members of an impl or trait body.
  void parse_assoc_body(const TokenTree& g, std::vector<Attribute>& inner,
                        std::vector<AssocItem>& items, bool in_trait) {
    Parser in = enter_item(g);
    // Inner attributes must come before the first member; one further down is refused as an item.
    inner = in.parse_inner_attrs();
    // Counts the trees that can end a member, a `;` or a brace group, as an estimate for the
    // reservation.
    items.reserve(in.count_top_level([](const TokenTree& t) {
      return t.is_punct(';') || t.is_group(Delimiter::Brace);
    }));
    while (!in.at_end()) in.parse_assoc_item_into(items.emplace_back(), in_trait);
  }

  bool at_impl() const {
    std::uint32_t k = 0;
    if (ident("default")) ++k;
    if (ident("unsafe", k)) ++k;
    return ident("impl", k);
  }

  ItemImpl parse_impl_rest(std::uint32_t b, std::vector<Attribute> attrs) {
    ItemImpl im;
    im.attrs = std::move(attrs);
    if (ident("default") && !ident("impl", 1) && !ident("unsafe", 1)) expected("`impl`");
    if (ident("default")) im.defaultness = (++pos_, true);
    if (ident("unsafe")) im.is_unsafe = (++pos_, true);
    im.impl_token = expect_ident("impl");
    // After `impl` a `<` may open parameters or a qualified self type such as `impl <T as X>::Y
    // {}`, so lookahead decides.
    if (at_generic_params()) {
      parse_generics_into(im.generics);
    } else {
      im.generics.tokens = range(pos_, pos_);
    }
    // A `const` before the trait is stepped over and leaves no mark on the node beyond its range.
    if (ident("const") && !ops("::", 1)) ++pos_;
    if (punct('!')) {
      im.negative = true;
      ++pos_;
    }
    // Whether this is the trait or the self type is not known until `for` is seen or missing, so
    // it is read as a type in either case.
    Type first = parse_type(true);
    if (ident("for")) {
      const Type* tp = &first;
      while (tp->kind == TypeKind::Group) tp = &tp->elem();
      // After invisible groups are unwrapped, the trait must be a plain path. References, tuples,
      // trait objects and `<T as X>::Y` are refused at the start of the type.
      if (tp->kind != TypeKind::Path || tp->qself) fail_at(first.first(), "expected trait path");
      im.trait_path = tp->path;
      ++pos_;
      parse_type_into(im.self_ty, true);
    } else {
      // `impl !Send for T` needs a trait, so a negative impl without `for` is an error.
      if (im.negative) expected("`for`");
      im.self_ty = std::move(first);
    }
    im.generics.where_clause = parse_where();
    if (!group(Delimiter::Brace)) expected("`{`");
    im.brace = range(pos_, pos_ + 1);
    parse_assoc_body(next(), im.inner_attrs, im.items, false);
    im.tokens = range_from(b);
    return im;
  }

  bool at_trait() const {
    std::uint32_t k = 0;
    if (ident("unsafe")) ++k;
    // Accepts `unsafe`, then `auto`, then `trait`, in the order in which parse_trait_rest consumes
    // them.
    if (ident("auto", k)) ++k;
    return ident("trait", k);
  }

  ItemTrait parse_trait_rest(std::uint32_t b, std::vector<Attribute> attrs, Visibility vis) {
    ItemTrait tr;
    tr.attrs = std::move(attrs);
    tr.vis = std::move(vis);
    if (ident("unsafe")) tr.is_unsafe = (++pos_, true);
    if (ident("auto")) tr.is_auto = (++pos_, true);
    tr.trait_token = expect_ident("trait");
    tr.ident = expect_name();
    parse_generics_into(tr.generics);
    if (single(':')) {
      ++pos_;
      tr.supertraits = parse_bounds(true);
    }
    tr.generics.where_clause = parse_where();
    if (!group(Delimiter::Brace)) expected("`{`");
    tr.brace = range(pos_, pos_ + 1);
    parse_assoc_body(next(), tr.inner_attrs, tr.items, true);
    tr.tokens = range_from(b);
    return tr;
  }

  ItemFn parse_fn_rest(std::uint32_t b, std::vector<Attribute> attrs, Visibility vis) {
    ItemFn f;
    f.attrs = std::move(attrs);
    f.vis = std::move(vis);
    parse_signature_into(f.sig);
    // A free function needs a body; one ending in `;` is accepted just as a member of a trait or
    // impl.
    if (!group(Delimiter::Brace)) expected("`{`");
    f.body = range(pos_, pos_ + 1);
    ++pos_;
    f.tokens = range_from(b);
    return f;
  }

  Item parse_item() {
    Item item;
    std::uint32_t b = pos_;
    std::vector<Attribute> attrs = parse_outer_attrs();
    // Tested before a visibility is read, so `pub impl` does not match here and ends in the error
    // below.
    if (at_impl()) {
      item.kind = ItemKind::Impl;
      item.impl = parse_impl_rest(b, std::move(attrs));
    } else {
      Visibility vis = parse_vis();
      if (at_trait()) {
        item.kind = ItemKind::Trait;
        item.trait_item = parse_trait_rest(b, std::move(attrs), std::move(vis));
      } else if (at_fn_start()) {
        item.kind = ItemKind::Fn;
        item.fn = parse_fn_rest(b, std::move(attrs), std::move(vis));
      } else if (ident("struct") || ident("enum") || at_union()) {
        item.kind = ItemKind::Type;
        item.type_item = parse_type_item_rest(b, std::move(attrs), std::move(vis));
      } else {
        expected("`struct`, `enum`, `union`, `impl`, `trait` or `fn`");
      }
    }
    item.tokens = range_from(b);
    return item;
  }

  TypeItem parse_type_item() {
    std::uint32_t b = pos_;
    std::vector<Attribute> attrs = parse_outer_attrs();
    // If no visibility is written this consumes nothing, and the keyword test in
    // parse_type_item_rest starts at the same tree.
    Visibility vis = parse_vis();
    return parse_type_item_rest(b, std::move(attrs), std::move(vis));
  }

  ImplOrTrait parse_impl_or_trait() {
    ImplOrTrait r;
    std::uint32_t b = pos_;
    std::vector<Attribute> attrs = parse_outer_attrs();
    // Read before the choice between the two, so unlike in parse_item an impl may have a
    // visibility in front.
    Visibility vis = parse_vis();
    if (at_trait()) {
      r.is_trait = true;
      r.trait_item = parse_trait_rest(b, std::move(attrs), std::move(vis));
    } else if (at_impl()) {
      r.impl = parse_impl_rest(b, std::move(attrs));
    } else {
      expected("`trait` or `impl`");
    }
    r.vis = std::move(vis);
    r.tokens = range_from(b);
    return r;
  }

  // Borrowed, not owned: the handle to the whole input, copied into each range that is not empty.
  // Child readers get the same one.
  const StreamRef* input_;
  const TokenStream* s_;
  const TokenTree* t_;
  // Index of the next unread tree in `s_`. The ranges of nodes are built from its values, so each
  // reader counts from 0 in its own group.
  std::uint32_t pos_ = 0;
  std::uint32_t end_;
  SpanId eof_;
  // Levels open around the cursor. Deeper raises and restores it, and `enter` passes it on raised
  // by one.
  int depth_;
};

// Runs `f` over the whole stream: the node, or the first error, or
// "unexpected token" at the first tree left over.
template <class F>
auto run(StreamRef s, F f) -> Result<decltype(f(std::declval<Parser&>()))> {
  // The span for end-of-input errors: the last tree, or the call site when the input has none.
  SpanId eof = s->empty() ? kCallSite : s->back().span;
  try {
    Parser p(s, s.get(), eof, 0);
    auto node = f(p);
    // Checked after the node was read, so a valid item followed by more trees is an error and not
    // a partial result.
    if (!p.at_end()) return error_at(p.peek()->span, "unexpected token");
    return node;
  } catch (Fail& e) {
    return std::move(e.error);
  }
}

// Items handed over inside an invisible group (an `$item` fragment) are read
// from the group's content; the node then spans the group itself.
template <class F>
auto run_item(StreamRef s, F f) {
  return run(std::move(s), [&](Parser& p) {
    // Unwraps just when the group is the sole tree, and one layer of it; the content is read at
    // the same depth.
    if (p.peek() && p.peek()->is_group(Delimiter::None) && p.peek(1) == nullptr) {
      std::uint32_t b = p.pos();
      Parser in = p.enter_item(p.next());
      auto node = f(in);
      in.expect_end("end of item");
      // The top range is replaced by one over the group, while ranges of inner nodes still refer
      // to the group's content.
      node.tokens = p.range_from(b);
      return node;
    }
    return f(p);
  });
}

// The nodes outlive the caller's stream: they view a copy of its top-level
// trees (groups share their content, so the copy is as long as the top
// level).
StreamRef share(const TokenStream& t) { return StreamRef::copy_of(t); }

Result<TypeItem> parse_type_item_of(const TokenStream& tokens, TypeItemKind kind,
                                    const char* keyword) {
  return run_item(share(tokens), [&](Parser& p) {
    std::uint32_t b = p.pos();
    std::vector<Attribute> attrs = p.parse_outer_attrs();
    Visibility vis = p.parse_vis();
    // `union` needs the lookahead of at_union because the word alone could be a name. The check
    // lets parse_struct refuse an enum with the single keyword it wanted, before
    // parse_type_item_rest would accept it.
    bool ok = kind == TypeItemKind::Union ? p.at_union() : p.ident(keyword);
    if (!ok) p.expected(std::string("`") + keyword + "`");
    return p.parse_type_item_rest(b, std::move(attrs), std::move(vis));
  });
}

// The entries over a stream handle, shared by both forms of each entry.
Result<Item> item_in(StreamRef s) {
  return run_item(std::move(s), [](Parser& p) { return p.parse_item(); });
}
Result<TypeItem> type_item_in(StreamRef s) {
  return run_item(std::move(s), [](Parser& p) { return p.parse_type_item(); });
}
Result<ItemImpl> impl_in(StreamRef s) {
  return run_item(std::move(s), [](Parser& p) {
    std::uint32_t b = p.pos();
    std::vector<Attribute> attrs = p.parse_outer_attrs();
    // Tested right after the attributes, so a visibility before the `impl` is refused by this
    // entry.
    if (!p.at_impl()) p.expected("`impl`");
    return p.parse_impl_rest(b, std::move(attrs));
  });
}
Result<ImplOrTrait> impl_or_trait_in(StreamRef s) {
  return run_item(std::move(s), [](Parser& p) { return p.parse_impl_or_trait(); });
}
Result<Type> type_in(StreamRef s) {
  // Goes through `run` and not `run_item`: an invisible group is itself a form of type and becomes
  // a Group node.
  return run(std::move(s), [](Parser& p) { return p.parse_type(true); });
}

}  // namespace

Result<Item> parse_item(std::shared_ptr<const TokenStream> tokens) {
  return item_in(StreamRef::shared(std::move(tokens)));
}
// The reference overload copies the top-level trees, so the caller may drop its stream afterwards;
// the overload above takes a shared pointer and needs no copy.
Result<Item> parse_item(const TokenStream& tokens) { return item_in(share(tokens)); }

Result<TypeItem> parse_type_item(std::shared_ptr<const TokenStream> tokens) {
  return type_item_in(StreamRef::shared(std::move(tokens)));
}
Result<TypeItem> parse_type_item(const TokenStream& tokens) { return type_item_in(share(tokens)); }

Result<TypeItem> parse_struct(const TokenStream& tokens) {
  return parse_type_item_of(tokens, TypeItemKind::Struct, "struct");
}
Result<TypeItem> parse_enum(const TokenStream& tokens) {
  return parse_type_item_of(tokens, TypeItemKind::Enum, "enum");
}
Result<TypeItem> parse_union(const TokenStream& tokens) {
  return parse_type_item_of(tokens, TypeItemKind::Union, "union");
}

Result<ItemImpl> parse_impl(std::shared_ptr<const TokenStream> tokens) {
  return impl_in(StreamRef::shared(std::move(tokens)));
}
Result<ItemImpl> parse_impl(const TokenStream& tokens) { return impl_in(share(tokens)); }

Result<ItemTrait> parse_trait(const TokenStream& tokens) {
  return run_item(share(tokens), [](Parser& p) {
    std::uint32_t b = p.pos();
    std::vector<Attribute> attrs = p.parse_outer_attrs();
    Visibility vis = p.parse_vis();
    if (!p.at_trait()) p.expected("`trait`");
    return p.parse_trait_rest(b, std::move(attrs), std::move(vis));
  });
}

Result<ImplOrTrait> parse_item_impl_or_trait(std::shared_ptr<const TokenStream> tokens) {
  return impl_or_trait_in(StreamRef::shared(std::move(tokens)));
}
Result<ImplOrTrait> parse_item_impl_or_trait(const TokenStream& tokens) {
  return impl_or_trait_in(share(tokens));
}

Result<ItemFn> parse_fn(const TokenStream& tokens) {
  return run_item(share(tokens), [](Parser& p) {
    std::uint32_t b = p.pos();
    std::vector<Attribute> attrs = p.parse_outer_attrs();
    Visibility vis = p.parse_vis();
    // A visibility and qualifiers such as `const unsafe` are accepted, and a struct or trait fails
    // here with this one keyword in the message.
    if (!p.at_fn_start()) p.expected("`fn`");
    return p.parse_fn_rest(b, std::move(attrs), std::move(vis));
  });
}

Result<Type> parse_type(std::shared_ptr<const TokenStream> tokens) {
  return type_in(StreamRef::shared(std::move(tokens)));
}
Result<Type> parse_type(const TokenStream& tokens) { return type_in(share(tokens)); }

Result<Path> parse_path(const TokenStream& tokens) {
  return run(share(tokens), [](Parser& p) {
    // An invisible group is let through because parse_path_into can read a path from inside it.
    if (!p.at_path_start() && !p.group(Delimiter::None)) p.expected("identifier");
    return p.parse_path(true);
  });
}

Result<Expr> parse_expr(const TokenStream& tokens) {
  // skip_expr stops at a top-level `,` or `;`, which `run` then reports as an unexpected token, so
  // the input must be exactly one expression.
  return run(share(tokens), [](Parser& p) { return p.parse_expr_here(); });
}

Result<FnArg> parse_fn_arg(const TokenStream& tokens) {
  return run(share(tokens), [](Parser& p) {
    std::uint32_t b = p.pos();
    std::vector<Attribute> attrs = p.parse_outer_attrs();
    // One parameter without a separator: a trailing comma is left over and refused by `run`.
    return p.parse_fn_arg_rest(b, std::move(attrs));
  });
}

Result<std::vector<Attribute>> parse_outer_attributes(const TokenStream& tokens) {
  // An empty input gives an empty list, and anything after the last attribute is an error.
  return run(share(tokens), [](Parser& p) { return p.parse_outer_attrs(); });
}

Result<std::size_t> parse_expr_end(const TokenStream& tokens, std::size_t start) {
  // No node outlives the call, so the caller's stream is read in place.
  StreamRef s(StreamRef{}, &tokens);
  SpanId eof = tokens.empty() ? kCallSite : tokens.back().span;
  try {
    Parser p(s, &tokens, eof, 0);
    while (p.pos() < start && !p.at_end()) p.next();
    // Trees after the expression are no error here, in contrast to `run`. For `a, b + c, d` with
    // `start` 2, the scan passes `b`, `+` and `c` and returns 5, the index of the second comma. A
    // `start` at or past the end fails, since no expression is left.
    p.skip_expr();
    return static_cast<std::size_t>(p.pos());
  } catch (Fail& e) {
    return std::move(e.error);
  }
}

// Reads the range alone, so changing another field of a node, such as its name, does not alter the
// output.
TokenStream to_tokens(const Node& node) { return node.tokens.to_stream(); }
TokenStream to_tokens(const TokenRange& range) { return range.to_stream(); }

}  // namespace quorvan::toolkit
