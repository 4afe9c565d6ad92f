#include "toolkit/printer.hpp"

#include <vector>

#include "toolkit/ident.hpp"

namespace quorvan::toolkit {

namespace {

char open_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return '(';
    case Delimiter::Brace: return '{';
    case Delimiter::Bracket: return '[';
    case Delimiter::None: break;
  }
  return 0;
}

char close_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ')';
    case Delimiter::Brace: return '}';
    case Delimiter::Bracket: return ']';
    case Delimiter::None: break;
  }
  return 0;
}

// What was printed last, for the blank before the next token.
// PathSep is the `:` that ends a `::`; Keyword a keyword other than the
// path roots, which keeps its blank before groups and paths (`mut [u8]`,
// `impl ::core::Any`).
enum class Last { Start, JointPunct, AlonePunct, PathSep, Keyword, Word, Group };

// Walks the trees without recursion, in print order: tokens, and the opening
// and closing of every delimited group (None-delimited groups are looked
// through).
class Walker {
 public:
  explicit Walker(const TokenStream& tokens) { frames_.push_back({&tokens, 0, Delimiter::None}); }

  struct Step {
    enum Kind { Token, Open, Close, End } kind;
    const TokenTree* token = nullptr;  // Token and Open
    Delimiter delimiter = Delimiter::None;
  };

  Step next() {
    while (!frames_.empty()) {
      Frame& f = frames_.back();
      if (f.index >= f.stream->size()) {
        Delimiter d = f.delimiter;
        bool outer = frames_.size() == 1;
        frames_.pop_back();
        if (outer) break;
        if (d != Delimiter::None) return {Step::Close, nullptr, d};
        continue;
      }
      const TokenTree& t = (*f.stream)[f.index++];
      if (t.is_group()) {
        frames_.push_back({&t.stream(), 0, t.delimiter});
        if (t.delimiter != Delimiter::None) return {Step::Open, &t, t.delimiter};
        continue;
      }
      return {Step::Token, &t, Delimiter::None};
    }
    return {Step::End, nullptr, Delimiter::None};
  }

  // The next token or group opener in print order, without consuming it
  // (closers are skipped over only through None groups); null when a closer
  // or the end comes first.
  const TokenTree* peek() const {
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      const Frame& f = *it;
      if (f.index < f.stream->size()) {
        const TokenTree* t = &(*f.stream)[f.index];
        // Look into None groups for their first tree.
        while (t->is_group(Delimiter::None)) {
          if (t->stream().empty()) return nullptr;
          t = &t->stream().front();
        }
        return t;
      }
      if (f.delimiter != Delimiter::None) return nullptr;
    }
    return nullptr;
  }

  // The delimiter of the innermost enclosing delimited group (None at top);
  // `skip` delimited groups are passed over first (1 right after an Open
  // step, to ask about the group's surroundings).
  Delimiter enclosing(int skip = 0) const {
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (it->delimiter != Delimiter::None && skip-- == 0) return it->delimiter;
    }
    return Delimiter::None;
  }

 private:
  struct Frame {
    const TokenStream* stream;
    std::size_t index;
    Delimiter delimiter;
  };
  std::vector<Frame> frames_;
};

// Whether `t` (just taken from `w`) is the first `:` of a `::`.
bool starts_path_sep(const TokenTree& t, const Walker& w) {
  if (!t.is_punct(':') || t.spacing != Spacing::Joint) return false;
  const TokenTree* n = w.peek();
  return n != nullptr && n->is_punct(':');
}

// Whether a blank goes between what was printed last and the next item.
// Paths (`a::b`) and calls or indexing (`f(x)`, `a[0]`) print tight; every
// choice keeps the re-lexed trees equal to the printed ones.
bool blank_before(Last last, char last_punct, const TokenTree& next, bool is_open,
                  bool path_sep) {
  switch (last) {
    case Last::Start:
      return false;
    case Last::JointPunct:
      // `/` joined to `/` or `*` would open a comment.
      return last_punct == '/' && !next.text.empty() && (next.text[0] == '/' || next.text[0] == '*');
    case Last::PathSep:
      return !(next.is_ident() || is_open);
    case Last::AlonePunct:
      if (is_open && next.delimiter != Delimiter::Brace) return !(last_punct == '#' || last_punct == '!');
      return true;
    case Last::Keyword:
      return true;
    case Last::Word:
    case Last::Group:
      if (path_sep) return false;
      return !(is_open && next.delimiter != Delimiter::Brace);
  }
  return true;
}

Last last_of(const TokenTree& t, Last before, char& punct) {
  if (t.is_punct()) {
    bool closes_path_sep = t.is_punct(':') && t.spacing == Spacing::Alone &&
                           before == Last::JointPunct && punct == ':';
    punct = t.text.empty() ? 0 : t.text[0];
    if (closes_path_sep) return Last::PathSep;
    return t.spacing == Spacing::Joint ? Last::JointPunct : Last::AlonePunct;
  }
  if (t.is_ident() && is_keyword(t.text) && t.text != "self" && t.text != "Self" &&
      t.text != "super" && t.text != "crate") {
    return Last::Keyword;
  }
  return Last::Word;
}

}  // namespace

std::string print(const TokenStream& tokens) {
  std::string out;
  Walker w(tokens);
  Last last = Last::Start;
  char punct = 0;
  for (auto step = w.next(); step.kind != Walker::Step::End; step = w.next()) {
    switch (step.kind) {
      case Walker::Step::Token:
        if (blank_before(last, punct, *step.token, false, starts_path_sep(*step.token, w))) {
          out += ' ';
        }
        out += step.token->text;
        last = last_of(*step.token, last, punct);
        break;
      case Walker::Step::Open:
        if (blank_before(last, punct, *step.token, true, false)) out += ' ';
        out += open_char(step.delimiter);
        last = Last::Start;
        break;
      case Walker::Step::Close:
        out += close_char(step.delimiter);
        last = Last::Group;
        break;
      case Walker::Step::End:
        break;
    }
  }
  return out;
}

std::string print(const TokenTree& token) { return print(TokenStream{token}); }

std::string print_pretty(const TokenStream& tokens) {
  std::string out;
  Walker w(tokens);
  Last last = Last::Start;
  char punct = 0;
  int indent = 0;
  bool line_start = true;
  // Per open delimited group: whether it is an attribute's brackets (`#[...]`
  // or `#![...]`), and whether that attribute is at statement level.
  struct Open {
    bool attribute;
    bool at_statement;
  };
  std::vector<Open> attribute;
  bool after_hash = false;
  bool after_brace = false;      // the last step closed a brace group
  bool after_attribute = false;  // the last step closed an attribute
  char prefix_op = 0;            // the unary operator printed last, if any
  const TokenTree* last_token = nullptr;

  auto newline = [&] {
    if (!line_start) {
      out += '\n';
      line_start = true;
    }
    last = Last::Start;
  };
  // Closer than the canonical form, as people write it: `,` and `;` right
  // after what they end, `name!` and `#!` without a blank. After an alone
  // punct the blank stays before `,` and `;`, so that the punct re-lexes
  // alone.
  auto tight = [&](const TokenTree& t) {
    bool after_operand = last == Last::Word || last == Last::Keyword || last == Last::Group;
    if (t.is_punct(',') || t.is_punct(';')) return after_operand;
    // `name: Type`, `x: 1`, `T: Trait`, `'a: loop`.
    if (t.is_punct(':') && t.spacing == Spacing::Alone) return after_operand;
    if (t.is_punct('!') && t.spacing == Spacing::Alone) {
      return last == Last::Word || (last == Last::AlonePunct && punct == '#');
    }
    return false;
  };
  // A `*`, `&`, `!` or `-` stands before its operand, with no blank, where
  // no operand ends just before it: at the start, after an operator (but
  // `?`), a keyword other than `true` and `false`, or an attribute. It is
  // written tight only to a word, a literal, a lifetime or a group (a block
  // but after `!`, which may be the never type), so that it re-lexes alone.
  // After a joint punct the operator it ends is complete, but for the `&`
  // that ends `&&`: that one is binary where the first `&` is. `run_prefix`
  // is whether the last run of joint puncts began where an operand may.
  bool run_prefix = false;
  auto prefix_position = [&](const TokenTree& t) {
    switch (last) {
      case Last::Start:
        return true;
      case Last::AlonePunct:
        return punct != '?';
      case Last::JointPunct:
        if (punct == '&' && t.is_punct('&')) return run_prefix;
        return punct != '?';
      case Last::Keyword:
        return !(last_token->is_ident("true") || last_token->is_ident("false"));
      case Last::PathSep:
      case Last::Word:
        return false;
      case Last::Group:
        return after_attribute;
    }
    return false;
  };
  auto is_prefix_op = [&](const TokenTree& t) {
    bool op = t.is_punct('*') || t.is_punct('&') || t.is_punct('!') || t.is_punct('-');
    return op && t.spacing == Spacing::Alone && prefix_position(t);
  };
  auto operand_start = [&](const TokenTree& t, bool is_open) {
    if (is_open) return t.delimiter != Delimiter::Brace || prefix_op != '!';
    return t.is_ident() || t.is_literal() || t.is_punct('\'');
  };
  auto begin_item = [&](const TokenTree& t, bool is_open) {
    bool after_prefix_op = prefix_op != 0 && operand_start(t, is_open);
    prefix_op = 0;
    if (line_start) {
      out.append(static_cast<std::size_t>(indent) * 4, ' ');
      line_start = false;
    } else if (after_prefix_op) {
      // Tight to the operator before it.
    } else if (!(!is_open && tight(t)) &&
               blank_before(last, punct, t, is_open, !is_open && starts_path_sep(t, w))) {
      out += ' ';
    }
  };
  auto statement_level = [&](int skip = 0) {
    Delimiter d = w.enclosing(skip);
    return d == Delimiter::None || d == Delimiter::Brace;
  };
  // After a closing brace the line ends, unless punctuation or `else`
  // continues the expression.
  auto break_after_brace = [&] {
    const TokenTree* n = w.peek();
    if (n == nullptr) return true;
    if (n->is_punct(',') || n->is_punct(';') || n->is_punct('.') || n->is_punct('?')) return false;
    if (n->is_ident("else")) return false;
    return true;
  };

  for (auto step = w.next(); step.kind != Walker::Step::End; step = w.next()) {
    bool was_after_brace = after_brace;
    after_brace = step.kind == Walker::Step::Close && step.delimiter == Delimiter::Brace;
    switch (step.kind) {
      case Walker::Step::Token: {
        const TokenTree& t = *step.token;
        begin_item(t, false);
        char op = is_prefix_op(t) ? t.text[0] : 0;
        if (t.is_punct() && t.spacing == Spacing::Joint && last != Last::JointPunct) {
          run_prefix = prefix_position(t);
        }
        out += t.text;
        last = last_of(t, last, punct);
        last_token = &t;
        prefix_op = op;
        after_attribute = false;
        // A joint `;` stays joined to what follows it; a `,` after a block
        // (a match arm) ends the line as well.
        bool ends_line = t.is_punct(';') || (t.is_punct(',') && was_after_brace);
        if (ends_line && t.spacing == Spacing::Alone && statement_level()) newline();
        after_hash = t.is_punct('#') || (after_hash && t.is_punct('!'));
        break;
      }
      case Walker::Step::Open: {
        const TokenTree& t = *step.token;
        bool is_attribute = after_hash && t.delimiter == Delimiter::Bracket;
        after_hash = false;
        bool at_statement = statement_level(1);
        begin_item(t, true);
        out += open_char(t.delimiter);
        last = Last::Start;
        after_attribute = false;
        attribute.push_back({is_attribute, at_statement});
        if (t.delimiter == Delimiter::Brace) {
          if (t.stream().empty()) {
            // `{}` stays on one line: the closer comes next.
          } else {
            ++indent;
            newline();
          }
        }
        break;
      }
      case Walker::Step::Close: {
        Open closed = attribute.back();
        attribute.pop_back();
        bool is_attribute = closed.attribute && closed.at_statement;
        prefix_op = 0;
        after_hash = false;
        if (step.delimiter == Delimiter::Brace) {
          if (last == Last::Start && !line_start) {
            out += '}';  // empty braces
          } else {
            --indent;
            newline();
            out.append(static_cast<std::size_t>(indent) * 4, ' ');
            line_start = false;
            out += '}';
          }
          last = Last::Group;
          if (statement_level() && break_after_brace()) newline();
        } else {
          out += close_char(step.delimiter);
          last = Last::Group;
          if (is_attribute) newline();
        }
        after_attribute = closed.attribute;
        break;
      }
      case Walker::Step::End:
        break;
    }
  }
  if (!line_start) out += '\n';
  return out;
}

}  // namespace quorvan::toolkit
