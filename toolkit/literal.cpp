/*
 * Turns the source text of literal tokens into values and writes values back as literal text.
 * literal_kind sorts a text without checking that it is well formed, and the value readers branch
 * on that result: quoted forms go through unescape_quoted, raw forms through raw_content plus a
 * check of the content that depends on the kind. A text can therefore have a kind and still yield
 * nullopt from its reader. quote_string and quote_byte_string go the other way and emit only
 * escapes that unescape_quoted accepts. No state is kept between calls.
 */
#include "toolkit/literal.hpp"

#include <cstdint>

#include "toolkit/error.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::toolkit {

namespace {

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is no hex digit. The escape decoder treats that as an error,
// while int_literal_u32 takes it as the end of the digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there
// are no valid sequence (overlong forms and surrogates included).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  // decode_utf8 moves `next` past what it read, so the difference is the sequence length, for
  // example 2 for U+00E9.
  std::size_t next = i;
  char32_t c = decode_utf8(s, next);
  // A bad byte decodes as U+FFFD one byte long; the real U+FFFD takes three.
  return c == 0xFFFD && next - i == 1 ? 0 : next - i;
}

// The part of a raw literal between its quotes: `text` starts at the `r`.
// nullopt unless the text is exactly one raw literal without a suffix.
std::optional<std::string_view> raw_content(std::string_view text) {
  std::size_t i = 1;
  std::size_t hashes = 0;
  while (i < text.size() && text[i] == '#') ++hashes, ++i;
  // literal_kind accepts anything that begins with `r#`, so a text such as `r#abc` is turned away
  // here for want of a quote.
  if (hashes > 255 || i >= text.size() || text[i] != '"') return std::nullopt;
  std::size_t start = i + 1;
  // The first quote followed by as many hashes as the opening has ends the literal. In
  // `r##"a"#b"##` the quote before `#b` has only one hash and stays content.
  std::string closer = "\"" + std::string(hashes, '#');
  std::size_t end = text.find(closer, start);
  // The closer must also be the last thing in the text: `r#"a"#"#` closes at its first `"#`, two
  // characters early, and is rejected.
  if (end == std::string_view::npos || end + closer.size() != text.size()) return std::nullopt;
  std::string_view content = text.substr(start, end - start);
  // A lone carriage return is not allowed in any string literal.
  if (content.find('\r') != std::string_view::npos) return std::nullopt;
  return content;
}

enum class Mode { Str, Bytes, CStr, Char, Byte };

// Decodes the body of a quoted (non-raw) literal; `text[i]` is the opening
// quote (`"`, or `'` for the char modes). The closing quote must end the
// text: a suffix makes it no literal of these kinds.
std::optional<std::string> unescape_quoted(std::string_view text, std::size_t i, Mode mode) {
  const bool single = mode == Mode::Char || mode == Mode::Byte;
  const bool bytes = mode == Mode::Bytes || mode == Mode::Byte;
  const char quote = single ? '\'' : '"';
  std::string out;
  ++i;  // opening quote
  while (i < text.size()) {
    char c = text[i];
    if (c == quote) {
      if (i + 1 != text.size()) return std::nullopt;
      if (mode == Mode::CStr && out.find('\0') != std::string::npos) return std::nullopt;
      return out;
    }
    if (c == '\r') return std::nullopt;
    if (single && (c == '\n' || c == '\t')) return std::nullopt;
    if (c != '\\') {
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (bytes) return std::nullopt;
        std::size_t n = utf8_length(text, i);
        if (n == 0) return std::nullopt;
        out.append(text.substr(i, n));
        i += n;
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    // Steps onto the character after the backslash, which is then consumed before the switch. An
    // escaped quote thus never reaches the closing-quote test above.
    if (++i >= text.size()) return std::nullopt;
    char e = text[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '0': out += '\0'; break;
      case '\'': out += '\''; break;
      case '"': out += '"'; break;
      case 'x': {
        // Only guards the two reads below. In `"\x4"` both positions exist, but the second is the
        // closing quote, which hex_value rejects.
        if (i + 2 > text.size()) return std::nullopt;
        int hi = hex_value(text[i]);
        int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        int v = hi * 16 + lo;
        // Text modes stop at 0x7F because a larger value would put a lone non-ASCII byte into the
        // UTF-8 output.
        if ((mode == Mode::Str || mode == Mode::Char) && v > 0x7F) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      case 'u': {
        if (bytes) return std::nullopt;
        if (i >= text.size() || text[i] != '{') return std::nullopt;
        ++i;
        if (i >= text.size() || text[i] == '_' || text[i] == '}') return std::nullopt;
        std::uint32_t v = 0;
        int digits = 0;
        while (true) {
          if (i >= text.size()) return std::nullopt;
          char d = text[i++];
          if (d == '}') break;
          if (d == '_') continue;
          int h = hex_value(d);
          // Leading zeros count towards the six digits. The limit also keeps `v` at or below
          // 0xFFFFFF, so the shift by 16 cannot overflow.
          if (h < 0 || ++digits > 6) return std::nullopt;
          v = v * 16 + static_cast<std::uint32_t>(h);
        }
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
        encode_utf8(static_cast<char32_t>(v), out);
        break;
      }
      case '\n':
        if (single) return std::nullopt;
        // Line continuation: the newline and the whitespace after it vanish.
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
          ++i;
        }
        break;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;  // unterminated
}

// Kind of a number literal (text starts with a digit).
LiteralKind number_kind(std::string_view t) {
  // A base prefix settles the kind first, because letters after it may be digits: `0x1f32` is the
  // integer 0x1F32, not 1 with an `f32` suffix.
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) {
    return LiteralKind::Int;
  }
  std::size_t i = 0;
  while (i < t.size() && (is_decimal_digit(t[i]) || t[i] == '_')) ++i;
  if (i < t.size() && t[i] == '.') return LiteralKind::Float;
  // An `e` starts an exponent only if a digit follows, after an optional sign and underscores.
  // `1e10` is a float, while in `1eq` the `e` belongs to a suffix and the kind is Int.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    while (j < t.size() && t[j] == '_') ++j;
    if (j < t.size() && is_decimal_digit(t[j])) return LiteralKind::Float;
  }
  std::string_view suffix = t.substr(i);
  if (suffix == "f32" || suffix == "f64") return LiteralKind::Float;
  return LiteralKind::Int;
}

}  // namespace

LiteralKind literal_kind(std::string_view t) {
  if (t.empty()) return LiteralKind::Other;
  // Reads past the end give NUL, which matches no prefix character, so a bare `r` or `b` falls
  // through to Other.
  auto at = [&](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
  switch (t[0]) {
    case '"': return LiteralKind::Str;
    case '\'': return LiteralKind::Char;
    case 'r':
      if (at(1) == '"' || at(1) == '#') return LiteralKind::RawStr;
      return LiteralKind::Other;
    case 'b':
      if (at(1) == '"') return LiteralKind::ByteStr;
      if (at(1) == '\'') return LiteralKind::Byte;
      if (at(1) == 'r' && (at(2) == '"' || at(2) == '#')) return LiteralKind::RawByteStr;
      return LiteralKind::Other;
    case 'c':
      if (at(1) == '"' || (at(1) == 'r' && (at(2) == '"' || at(2) == '#'))) {
        return LiteralKind::CStr;
      }
      return LiteralKind::Other;
    default:
      if (is_decimal_digit(t[0])) return number_kind(t);
      return LiteralKind::Other;
  }
}

std::optional<std::string> string_literal_value(std::string_view t) {
  switch (literal_kind(t)) {
    case LiteralKind::Str:
      return unescape_quoted(t, 0, Mode::Str);
    case LiteralKind::RawStr: {
      auto content = raw_content(t);
      if (!content) return std::nullopt;
      // raw_content does not look at the encoding, so the UTF-8 check that unescape_quoted makes
      // for quoted text is repeated here.
      for (std::size_t i = 0; i < content->size();) {
        std::size_t n = utf8_length(*content, i);
        if (n == 0) return std::nullopt;
        i += n;
      }
      return std::string(*content);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> byte_string_literal_value(std::string_view t) {
  switch (literal_kind(t)) {
    case LiteralKind::ByteStr:
      return unescape_quoted(t, 1, Mode::Bytes);
    case LiteralKind::RawByteStr: {
      // Drops the `b`, since raw_content expects the text to start at the `r`.
      auto content = raw_content(t.substr(1));
      if (!content) return std::nullopt;
      for (char c : *content) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      }
      return std::string(*content);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> c_string_literal_value(std::string_view t) {
  if (literal_kind(t) != LiteralKind::CStr) return std::nullopt;
  // The kind check guarantees a second character, either the quote or the `r` of a raw literal.
  if (t[1] == '"') return unescape_quoted(t, 1, Mode::CStr);
  auto content = raw_content(t.substr(1));
  // Raw content has no escapes, so only an actual zero byte can be a NUL; `cr"\0"` holds a
  // backslash and a zero digit.
  if (!content || content->find('\0') != std::string_view::npos) return std::nullopt;
  for (std::size_t i = 0; i < content->size();) {
    std::size_t n = utf8_length(*content, i);
    if (n == 0) return std::nullopt;
    i += n;
  }
  return std::string(*content);
}

std::optional<std::string> char_literal_value(std::string_view t) {
  if (literal_kind(t) != LiteralKind::Char) return std::nullopt;
  auto v = unescape_quoted(t, 0, Mode::Char);
  // The first sequence must span the whole value: `'ab'` decodes to two bytes whose first sequence
  // is one long. The empty check comes first because there would be nothing to decode at index 0.
  if (!v || v->empty() || utf8_length(*v, 0) != v->size()) return std::nullopt;
  return v;
}

std::optional<unsigned char> byte_literal_value(std::string_view t) {
  if (literal_kind(t) != LiteralKind::Byte) return std::nullopt;
  auto v = unescape_quoted(t, 1, Mode::Byte);
  // Rejects `b''` and `b'ab'`, which unescape_quoted accepts.
  if (!v || v->size() != 1) return std::nullopt;
  return static_cast<unsigned char>((*v)[0]);
}

std::string quote_string(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < value.size();) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (c >= 0x80) {
      std::size_t n = utf8_length(value, i);
      if (n == 0) {
        // A string literal holds text only: a stray byte becomes U+FFFD.
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(value.substr(i, n));
        i += n;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 0xF];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string quote_byte_string(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() + 3);
  out += "b\"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Always two digits, as the \x decoder requires; a newline is written `\x0a`.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out += '"';
  return out;
}

bool is_string_literal(const TokenTree& t) {
  if (!t.is_literal()) return false;
  switch (t.form) {
    case LiteralForm::Str: return true;
    // Verbatim text can be any literal, so it has to decode as a string; a suffixed one such as
    // `"x"u8` does not.
    case LiteralForm::Verbatim: return string_literal_value(t.text).has_value();
    default: return false;
  }
}

std::optional<IntU32> int_literal_u32(std::string_view text) {
  if (literal_kind(text) != LiteralKind::Int) return std::nullopt;
  unsigned base = 10;
  std::size_t i = 0;
  if (text.size() >= 2 && text[0] == '0') {
    switch (text[1]) {
      case 'x': base = 16; i = 2; break;
      case 'o': base = 8; i = 2; break;
      case 'b': base = 2; i = 2; break;
      default: break;
    }
  }
  std::uint64_t value = 0;
  bool overflow = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') continue;
    int d = base == 16 ? hex_value(c) : is_decimal_digit(c) ? c - '0' : -1;
    if (d < 0) break;  // the suffix
    if (static_cast<unsigned>(d) >= base) return std::nullopt;  // `0b12`: no integer literal
    any_digit = true;
    // Accumulation stops at the first value above UINT32_MAX, so the 64-bit `value` cannot wrap.
    // The scan goes on, because a bad digit or float suffix further along still decides the
    // result.
    if (!overflow) {
      value = value * base + static_cast<unsigned>(d);
      if (value > UINT32_MAX) overflow = true;
    }
  }
  std::string_view suffix = text.substr(i);
  // literal_kind has already turned away decimal texts with these suffixes. This catches `0b1f32`,
  // which it calls Int because of the prefix.
  if (suffix == "f32" || suffix == "f64") return std::nullopt;  // `1f32` is a float
  // Reached only with a base prefix, as in `0x_u8`, since other integer texts start with a digit.
  if (!any_digit) return IntU32{std::nullopt, "cannot parse integer from empty string"};
  if (overflow) return IntU32{std::nullopt, "number too large to fit in target type"};
  return IntU32{static_cast<std::uint32_t>(value), {}};
}

const TokenTree* lone_literal(const TokenTree& t) {
  const TokenTree* p = &t;
  // Unwraps one group per pass, with a bound on the depth. The returned pointer refers into `t`
  // and is valid only as long as that tree.
  for (int depth = 0; depth <= kMaxNestingDepth; ++depth) {
    if (p->is_literal()) return p;
    if (!p->is_group(Delimiter::None) || p->stream().size() != 1) break;
    p = &p->stream().front();
  }
  return nullptr;
}

}  // namespace quorvan::toolkit
