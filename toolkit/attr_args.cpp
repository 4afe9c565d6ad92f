#include "toolkit/attr_args.hpp"

#include <algorithm>
#include <cstdint>

#include "toolkit/ident.hpp"
#include "toolkit/lexer.hpp"
#include "toolkit/literal.hpp"
#include "toolkit/parser.hpp"

namespace quorvan::toolkit {

namespace {

// ---------------------------------------------------------------------------
// Splitting the list

bool is_comma(const TokenTree& t) { return t.is_punct(','); }

// Whether `tokens[i]` and `tokens[i + 1]` form a joint `::`.
bool is_path_sep(const TokenStream& tokens, std::size_t i) {
  return i + 1 < tokens.size() && tokens[i].is_punct(':') &&
         tokens[i].spacing == Spacing::Joint && tokens[i + 1].is_punct(':');
}

// `true` and `false` are literals, not keys or paths.
bool is_bool_word(const TokenTree& t) { return t.is_ident("true") || t.is_ident("false"); }

// A token as messages show it.
std::string describe(const TokenTree& t) {
  if (t.is_group()) {
    switch (t.delimiter) {
      case Delimiter::Parenthesis: return "`(`";
      case Delimiter::Brace: return "`{`";
      case Delimiter::Bracket: return "`[`";
      case Delimiter::None: return "a fragment";
    }
  }
  return "`" + t.text + "`";
}

// The error at `tokens[i]`, which cannot be taken; past the end, at the last
// token (as the parser reports an early end).
CompileError unexpected(const TokenStream& tokens, std::size_t i, std::string_view expected) {
  if (i >= tokens.size()) {
    return error_at(tokens.empty() ? kCallSite : tokens.back().span,
                    "unexpected end of input, expected " + std::string(expected));
  }
  return error_at(tokens[i].span,
                  "expected " + std::string(expected) + ", found " + describe(tokens[i]));
}

// A token that ends an operand and cannot be followed by another operand:
// a literal, `true` / `false`, or an identifier that is no keyword.
bool is_plain_operand(const TokenTree& t) {
  return t.is_literal() || is_bool_word(t) || (t.is_ident() && !is_keyword(t.text));
}

// Two operands side by side (`"a" val`) are no expression: the list lacks a
// comma before the second. Returns the error at the second one.
std::optional<CompileError> missing_comma(const TokenStream& value) {
  for (std::size_t i = 1; i < value.size(); ++i) {
    bool after_lifetime = i >= 2 && value[i - 2].is_punct('\'');
    if (is_plain_operand(value[i - 1]) && is_plain_operand(value[i]) && !after_lifetime) {
      return error_at(value[i].span, "expected `,`, found " + describe(value[i]));
    }
  }
  return std::nullopt;
}

TokenStream slice(const TokenStream& tokens, std::size_t from, std::size_t to) {
  return TokenStream(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                     tokens.begin() + static_cast<std::ptrdiff_t>(to));
}

// ---------------------------------------------------------------------------
// Values

// The value with invisible groups around it removed. Fails past the nesting
// bound.
Result<TokenStream> unwrap_none_groups(const TokenStream& value) {
  const TokenStream* v = &value;
  int depth = 0;
  while (v->size() == 1 && (*v)[0].is_group(Delimiter::None)) {
    if (++depth > kMaxNestingDepth) return error_at((*v)[0].span, kNestingTooDeep);
    v = &(*v)[0].stream();
  }
  return *v;
}

// The kind of a literal as "Unexpected type" names it.
std::string literal_kind_name(const TokenTree& t) {
  switch (literal_kind(t.text)) {
    case LiteralKind::Str:
    case LiteralKind::RawStr:
      return is_string_literal(t) ? "str" : "str with suffix";
    case LiteralKind::ByteStr:
    case LiteralKind::RawByteStr: return "byte string";
    case LiteralKind::CStr: return "c string";
    case LiteralKind::Char: return "char";
    case LiteralKind::Byte: return "byte";
    case LiteralKind::Int: return "int";
    case LiteralKind::Float: return "float";
    case LiteralKind::Other: break;
  }
  return "literal";
}

// Whether `t` can be a segment of a path: an identifier that is no keyword,
// or one of the keywords that name a module or type (`crate`, `self`, ...).
bool is_path_segment(const TokenTree& t) {
  if (!t.is_ident()) return false;
  if (!is_keyword(t.text)) return true;
  return t.text == "crate" || t.text == "self" || t.text == "super" || t.text == "Self";
}

// Whether `v` is a path expression: `[::] seg (:: seg)*`, each segment an
// identifier optionally followed by `::<...>` generic arguments.
bool is_path_expr(const TokenStream& v) {
  std::size_t i = 0;
  if (is_path_sep(v, 0)) i = 2;
  for (;;) {
    if (i >= v.size() || !is_path_segment(v[i])) return false;
    ++i;
    if (i == v.size()) return true;
    if (!is_path_sep(v, i)) return false;
    i += 2;
    if (i < v.size() && v[i].is_punct('<')) {
      // Generic arguments: skip to the matching `>`.
      int angle = 0;
      for (; i < v.size(); ++i) {
        if (v[i].is_punct('<')) ++angle;
        if (v[i].is_punct('>') && !(v[i - 1].is_punct('-') && v[i - 1].spacing == Spacing::Joint) &&
            --angle == 0) {
          break;
        }
      }
      if (i >= v.size()) return false;
      ++i;
      if (i == v.size()) return true;
      if (!is_path_sep(v, i)) return false;
      i += 2;
    }
  }
}

// Whether `t` starts a binary operator.
bool is_binary_op(const TokenTree& t) {
  static constexpr std::string_view kOps = "+-*/%^&|<>=";
  return t.is_punct() && kOps.find(t.text[0]) != std::string_view::npos;
}

// The kind of the value `v` (already out of its invisible groups), by its
// outward shape.
std::string expr_kind(const TokenStream& v) {
  if (v.empty()) return "empty expression";
  if (v.size() == 1) {
    const TokenTree& t = v[0];
    if (t.is_literal()) return literal_kind_name(t);
    if (is_bool_word(t)) return "bool";
    if (t.is_group(Delimiter::Parenthesis)) return t.stream().empty() ? "tuple" : "paren";
    if (t.is_group(Delimiter::Bracket)) return "array";
    if (t.is_group(Delimiter::Brace)) return "block";
  }
  if (is_path_expr(v)) return "path";
  const TokenTree& head = v.front();
  if (head.is_punct('|') || head.is_ident("move")) return "closure";
  // `if`, `match`, `loop`, `unsafe`, ...: the expression is named by its keyword.
  if (head.is_ident() && is_keyword(head.text) && !is_bool_word(head)) return head.text;
  // An operator after the first operand makes a binary expression; one in
  // front of it a unary one.
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (is_binary_op(v[i])) return "binary";
  }
  if (head.is_punct('-') || head.is_punct('!') || head.is_punct('*')) return "unary";
  if (head.is_punct('&')) return "reference";
  const TokenTree& last = v.back();
  if (last.is_group(Delimiter::Parenthesis)) {
    if (v.size() >= 2 && v[v.size() - 2].is_punct('!')) return "macro";
    return "call";
  }
  if (last.is_group(Delimiter::Bracket)) return "index";
  if (last.is_group(Delimiter::Brace)) {
    if (v.size() >= 2 && v[v.size() - 2].is_punct('!')) return "macro";
    return "struct";
  }
  return "expression";
}

std::string form_message(std::string_view form) {
  return "Unexpected meta-item format `" + std::string(form) + "`";
}

std::string type_message(std::string_view kind) {
  return "Unexpected type `" + std::string(kind) + "`";
}

std::string literal_value_message(std::string_view text) {
  return "Unknown literal value `" + std::string(text) + "`";
}

// The error of an item whose form the value type does not take: a word
// where a value is needed, or a list.
std::optional<CompileError> form_error(const ArgItem& item, bool word_ok) {
  switch (item.form) {
    case ArgForm::Word:
      if (word_ok) return std::nullopt;
      return error_over(item.tokens, form_message("word"));
    case ArgForm::List: return error_over(item.tokens, form_message("list"));
    case ArgForm::Literal: return error_over(item.value, form_message("literal"));
    case ArgForm::NameValue: return std::nullopt;
  }
  return std::nullopt;
}

// A string literal's text, or nullopt when `v` is no string literal.
std::optional<std::string> string_value(const TokenStream& v) {
  if (v.size() != 1 || !is_string_literal(v[0])) return std::nullopt;
  return string_literal_value(v[0].text);
}

// The value of a `key = value` item looked through invisible groups, or the
// error of a form that has no value.
Result<TokenStream> value_of(const ArgItem& item) {
  if (auto e = form_error(item, false)) return *e;
  return unwrap_none_groups(item.value);
}

// Lexes the text of the string literal `lit` for a parser, every token at
// the literal's span.
Result<TokenStream> lex_literal_text(const TokenTree& lit, std::string_view text) {
  LexSpans spans;
  spans.span = lit.span;
  return lex(text, spans);
}

// ---------------------------------------------------------------------------
// Jaro-Winkler

// The characters of UTF-8 text (bytes that are no valid sequence count as
// one character each).
std::vector<std::uint32_t> chars_of(std::string_view s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = n != 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    }
    if (!ok) {
      out.push_back(0x110000u + b);  // outside Unicode: never equal to a real character
      ++i;
      continue;
    }
    std::uint32_t c = n == 1 ? b : b & (0xFFu >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

double jaro(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  std::size_t window = std::max(a.size(), b.size()) / 2;
  window = window > 0 ? window - 1 : 0;
  std::vector<bool> a_hit(a.size()), b_hit(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::size_t lo = i > window ? i - window : 0;
    std::size_t hi = std::min(b.size(), i + window + 1);
    for (std::size_t j = lo; j < hi; ++j) {
      if (!b_hit[j] && a[i] == b[j]) {
        a_hit[i] = b_hit[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  std::size_t half_transpositions = 0;
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_hit[i]) continue;
    while (!b_hit[j]) ++j;
    if (a[i] != b[j]) ++half_transpositions;
    ++j;
  }
  double m = static_cast<double>(matches);
  double t = static_cast<double>(half_transpositions) / 2.0;
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - t) / m) /
         3.0;
}

}  // namespace

// ---------------------------------------------------------------------------

Result<std::vector<ArgItem>> split_attr_args(const TokenStream& args) {
  std::vector<ArgItem> items;
  std::size_t i = 0;
  while (i < args.size()) {
    std::size_t start = i;
    ArgItem item;
    const TokenTree& first = args[i];
    if (first.is_literal() || is_bool_word(first)) {
      item.form = ArgForm::Literal;
      item.value = {first};
      ++i;
    } else if (first.is_ident() || is_path_sep(args, i)) {
      // The key: a path of identifiers.
      if (is_path_sep(args, i)) {
        item.key = "::";
        i += 2;
      }
      for (;;) {
        if (i >= args.size() || !args[i].is_ident()) return unexpected(args, i, "identifier");
        item.key += args[i].text;
        ++i;
        if (!is_path_sep(args, i)) break;
        item.key += "::";
        i += 2;
      }
      if (i < args.size() && args[i].is_punct('=')) {
        item.form = ArgForm::NameValue;
        ++i;
        auto end = parse_expr_end(args, i);
        if (!end) return end.errors();
        item.value = slice(args, i, *end);
        if (auto e = missing_comma(item.value)) return *e;
        i = *end;
      } else if (i < args.size() && args[i].is_group(Delimiter::Parenthesis)) {
        item.form = ArgForm::List;
        item.value = {args[i]};
        ++i;
      } else {
        item.form = ArgForm::Word;
        if (i < args.size() && !is_comma(args[i])) {
          return unexpected(args, i, "`=`, `(` or `,`");
        }
      }
    } else {
      return unexpected(args, i, "identifier or literal");
    }
    if (i < args.size() && !is_comma(args[i])) return unexpected(args, i, "`,`");
    item.tokens = slice(args, start, i);
    items.push_back(std::move(item));
    if (i < args.size()) ++i;  // the comma
  }
  return items;
}

Errors read_attr_args(const std::vector<ArgItem>& items, const std::vector<ArgField>& fields) {
  Errors errors;
  std::vector<bool> seen(fields.size(), false);
  std::vector<std::string_view> keys;
  for (const auto& f : fields) keys.push_back(f.key);
  for (const ArgItem& item : items) {
    if (item.form == ArgForm::Literal) {
      errors.push_back(error_over(item.value, form_message("literal")));
      continue;
    }
    auto it = std::find(keys.begin(), keys.end(), item.key);
    if (it == keys.end()) {
      errors.push_back(error_over(item.tokens, unknown_key_message(item.key, keys)));
      continue;
    }
    auto index = static_cast<std::size_t>(it - keys.begin());
    if (seen[index]) {
      errors.push_back(error_over(item.tokens, "Duplicate field `" + item.key + "`"));
      continue;
    }
    seen[index] = true;
    for (auto& e : fields[index].read(item)) errors.push_back(std::move(e));
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].required && !seen[k]) {
      errors.push_back(error_at(kCallSite, "Missing field `" + std::string(fields[k].key) + "`"));
    }
  }
  return errors;
}

std::string unknown_key_message(std::string_view key, const std::vector<std::string_view>& keys) {
  std::string msg = "Unknown field: `" + std::string(key) + "`";
  double best = 0.8;
  std::optional<std::string_view> suggestion;
  for (std::string_view k : keys) {
    double s = jaro_winkler(key, k);
    if (s > best) {
      best = s;
      suggestion = k;
    }
  }
  if (suggestion) msg += ". Did you mean `" + std::string(*suggestion) + "`?";
  return msg;
}

double jaro_winkler(std::string_view a, std::string_view b) {
  auto ca = chars_of(a);
  auto cb = chars_of(b);
  double j = jaro(ca, cb);
  if (j <= 0.7) return j;
  std::size_t prefix = 0;
  while (prefix < 4 && prefix < ca.size() && prefix < cb.size() && ca[prefix] == cb[prefix]) {
    ++prefix;
  }
  return j + 0.1 * static_cast<double>(prefix) * (1.0 - j);
}

std::string value_kind(const TokenStream& value) {
  auto v = unwrap_none_groups(value);
  if (!v) return "expression";
  return expr_kind(*v);
}

Result<std::string> read_string_arg(const ArgItem& item) {
  auto v = value_of(item);
  if (!v) return v.errors();
  if (auto s = string_value(*v)) return *s;
  return error_over(item.value, type_message(expr_kind(*v)));
}

Result<Spanned<std::string>> read_spanned_string_arg(const ArgItem& item) {
  auto s = read_string_arg(item);
  if (!s) return s.errors();
  return Spanned<std::string>{std::move(*s), item.value.front().span, item.value.back().span};
}

Result<bool> read_bool_arg(const ArgItem& item) {
  if (item.form == ArgForm::Word) return true;
  auto v = value_of(item);
  if (!v) return v.errors();
  if (v->size() == 1 && is_bool_word((*v)[0])) return (*v)[0].text == "true";
  if (auto s = string_value(*v)) {
    if (*s == "true") return true;
    if (*s == "false") return false;
    return error_over(item.value, literal_value_message(*s));
  }
  return error_over(item.value, type_message(expr_kind(*v)));
}

Result<Path> read_path_arg(const ArgItem& item) {
  auto v = value_of(item);
  if (!v) return v.errors();
  if (auto s = string_value(*v)) {
    auto tokens = lex_literal_text((*v)[0], *s);
    if (!tokens) return error_over(item.value, literal_value_message(*s));
    auto path = parse_path(*tokens);
    if (!path) return error_over(item.value, literal_value_message(*s));
    return std::move(*path);
  }
  if (is_path_expr(*v)) {
    // The parser reads a path through its invisible group itself.
    auto path = parse_path(item.value);
    if (!path) return path.errors();
    return std::move(*path);
  }
  return error_over(item.value, type_message(expr_kind(*v)));
}

Result<Type> read_type_arg(const ArgItem& item) {
  auto v = value_of(item);
  if (!v) return v.errors();
  if (auto s = string_value(*v)) {
    auto tokens = lex_literal_text((*v)[0], *s);
    if (!tokens) return error_over(item.value, literal_value_message(*s));
    auto type = parse_type(*tokens);
    if (!type) return error_over(item.value, literal_value_message(*s));
    return std::move(*type);
  }
  return error_over(item.value, type_message(expr_kind(*v)));
}

}  // namespace quorvan::toolkit
