/*
 * Classifies, case-maps, escapes, normalises and trims Unicode text held as UTF-8 bytes. The
 * string functions share one pattern: decode_utf8 turns bytes into a code point, generated tables
 * or arithmetic decide what becomes of it, and encode_utf8 writes the result, while trimming
 * returns a view instead. Malformed input never stops a walk, since it turns into U+FFFD and the
 * position still moves on. Nothing here keeps state between calls.
 */
#include "toolkit/unicode.hpp"

#include <vector>

namespace quorvan::toolkit {

// Lookups into the generated tables (unicode_tables.cpp).
namespace tables {
bool xid_start(char32_t c);
bool xid_continue(char32_t c);
bool cased(char32_t c);
bool case_ignorable(char32_t c);
bool white_space(char32_t c);
bool grapheme_extend(char32_t c);
bool not_printable(char32_t c);
// Here and in upper, the result counts the characters written to `out`, 0 meaning that `c` maps to
// itself. Callers provide room for three.
int lower(char32_t c, char32_t* out);
int upper(char32_t c, char32_t* out);
int combining_class(char32_t c);
// Gives one decomposition step of at most two characters, and 0 when there is none;
// decompose_fully repeats it until nothing splits further.
int decompose(char32_t c, char32_t* out);
// A result of 0 means that the pair has no composite, which nfc relies on.
char32_t compose(char32_t first, char32_t second);
}  // namespace tables

// ASCII is answered without a table lookup. `_` is no start character here although
// is_xid_continue accepts it, so a caller that allows a leading underscore has to test for it.
bool is_xid_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return tables::xid_start(c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return tables::xid_continue(c);
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return tables::white_space(c);
}

// The caller must ensure `i < s.size()`, as the first byte is read unchecked. Each call advances
// `i` by at least one, so loops over a string end. For E2 82 AC the lead byte gives 0x2, then
// 0x82, then 0x20AC.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t n;
  char32_t cp;
  // C0 and C1 could only begin overlong two-byte forms and F5 upwards only values past U+10FFFF,
  // so they fall through to the error branch along with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + n > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Some malformed sequences have a valid byte pattern and show only in the value: ED A0 80 yields
  // 0xD800, a surrogate. Only one byte is consumed then, so the remaining two become U+FFFD as
  // well.
  bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += n;
  return cp;
}

void encode_utf8(char32_t c, std::string& out) {
  // Surrogates and values past U+10FFFF are replaced, so the output stays well-formed UTF-8
  // whatever the caller passes.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// Skipping case-ignorable characters, whether the first other character is
// cased. `next` yields the characters in the direction of the walk.
template <class Next>
bool case_ignorable_then_cased(Next next) {
  char32_t c;
  while (next(c)) {
    if (!tables::case_ignorable(c)) return tables::cased(c);
  }
  // The text ran out with nothing but ignorable characters, which counts as no cased letter.
  return false;
}

// The character ending just before byte `end` (which must be > 0), moving
// `end` to its start.
char32_t decode_before(std::string_view s, std::size_t& end) {
  std::size_t start = end - 1;
  // A UTF-8 character has at most four bytes, so the walk back stops there even in a long run of
  // continuation bytes.
  std::size_t limit = end >= 4 ? end - 4 : 0;
  while (start > limit && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  std::size_t i = start;
  char32_t c = decode_utf8(s, i);
  // For C3 A9 80 with `end` 3, the walk reaches C3 but decoding stops at 2, so 80 is reported
  // alone as U+FFFD and the next call finds C3 A9 whole.
  if (i != end) {
    // Not one well-formed character: the last byte stands alone.
    start = end - 1;
    c = 0xFFFD;
  }
  end = start;
  return c;
}

}  // namespace

namespace {

// Appends the `n` characters `c` maps to, or `c` itself when it maps to none.
void put_mapped(char32_t c, const char32_t* mapped, int n, std::string& out) {
  if (n == 0) {
    encode_utf8(c, out);
  } else {
    for (int k = 0; k < n; ++k) encode_utf8(mapped[k], out);
  }
}

}  // namespace

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t mapped[3];
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      ++i;
      continue;
    }
    char32_t c = decode_utf8(s, i);
    // The table call fills `mapped` while the arguments are evaluated, before put_mapped reads it.
    // The result can have more characters than the input: ß becomes SS.
    put_mapped(c, mapped, tables::upper(c, mapped), out);
  }
  return out;
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t mapped[3];
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
      ++i;
      continue;
    }
    std::size_t start = i;
    char32_t c = decode_utf8(s, i);
    // Sigma is the one mapping that depends on its neighbours, so it is settled before the table
    // is asked. Both scans read the original text `s`, not the lowered output.
    if (c == 0x03A3) {
      // Capital sigma is final (ς) at the end of a word: a cased letter
      // before it and none after it, case-ignorable characters skipped.
      std::size_t back = start;
      bool cased_before = case_ignorable_then_cased([&](char32_t& ch) {
        if (back == 0) return false;
        ch = decode_before(s, back);
        return true;
      });
      std::size_t fwd = i;
      bool cased_after = case_ignorable_then_cased([&](char32_t& ch) {
        if (fwd >= s.size()) return false;
        ch = decode_utf8(s, fwd);
        return true;
      });
      encode_utf8(cased_before && !cased_after ? 0x03C2 : 0x03C3, out);
      continue;
    }
    put_mapped(c, mapped, tables::lower(c, mapped), out);
  }
  return out;
}

std::string escape_debug(std::string_view utf8, bool escape_single_quote) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = decode_utf8(utf8, i);
    switch (c) {
      case '\0': out += "\\0"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case '\'':
        out += escape_single_quote ? "\\'" : "'";
        continue;
      default:
        break;
    }
    bool plain = c >= 0x20 && c < 0x7F;
    if (!plain && c >= 0x80) plain = !tables::grapheme_extend(c) && !tables::not_printable(c);
    if (plain) {
      encode_utf8(c, out);
      continue;
    }
    std::string hex;
    // Digits come out lowest first and are inserted at the front, without padding: 0x301 gives
    // "301".
    for (char32_t v = c; v != 0 || hex.empty(); v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    out += "\\u{" + hex + "}";
  }
  return out;
}

namespace {

// Hangul syllables decompose and compose by arithmetic.
constexpr char32_t kHangulS = 0xAC00;
constexpr char32_t kHangulL = 0x1100;
constexpr char32_t kHangulV = 0x1161;
// One below the first trailing consonant, so that index 0 can stand for a syllable without one.
constexpr char32_t kHangulT = 0x11A7;
constexpr char32_t kHangulLCount = 19;
constexpr char32_t kHangulVCount = 21;
constexpr char32_t kHangulTCount = 28;
constexpr char32_t kHangulSCount = kHangulLCount * kHangulVCount * kHangulTCount;

// Appends the full canonical decomposition of `c`.
void decompose_fully(char32_t c, std::vector<char32_t>& out) {
  // U+D55C has index 10588 = 18 * 588 + 4, which gives U+1112, U+1161 and, for the remainder 4,
  // U+11AB.
  if (c >= kHangulS && c < kHangulS + kHangulSCount) {
    char32_t s = c - kHangulS;
    out.push_back(kHangulL + s / (kHangulVCount * kHangulTCount));
    out.push_back(kHangulV + s % (kHangulVCount * kHangulTCount) / kHangulTCount);
    if (s % kHangulTCount != 0) out.push_back(kHangulT + s % kHangulTCount);
    return;
  }
  char32_t parts[2];
  int n = tables::decompose(c, parts);
  if (n == 0) {
    out.push_back(c);
    return;
  }
  // The data nests a few levels at most.
  for (int k = 0; k < n; ++k) decompose_fully(parts[k], out);
}

char32_t compose_pair(char32_t first, char32_t second) {
  if (first >= kHangulL && first < kHangulL + kHangulLCount && second >= kHangulV &&
      second < kHangulV + kHangulVCount) {
    return kHangulS + ((first - kHangulL) * kHangulVCount + (second - kHangulV)) * kHangulTCount;
  }
  // Only a syllable without a trailing consonant can take one. U+D558 has index 10584, a multiple
  // of 28, so U+11AB turns it into U+D55C. The strict `second > kHangulT` keeps out index 0, which
  // is no consonant.
  bool lv = first >= kHangulS && first < kHangulS + kHangulSCount &&
            (first - kHangulS) % kHangulTCount == 0;
  if (lv && second > kHangulT && second < kHangulT + kHangulTCount) {
    return first + (second - kHangulT);
  }
  return tables::compose(first, second);
}

}  // namespace

std::string nfc(std::string_view s) {
  std::vector<char32_t> chars;
  chars.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) decompose_fully(decode_utf8(s, i), chars);
  std::vector<int> classes(chars.size());
  for (std::size_t k = 0; k < chars.size(); ++k) classes[k] = tables::combining_class(chars[k]);
  // Canonical order: each run of non-starters sorted by class, stably.
  for (std::size_t k = 1; k < chars.size(); ++k) {
    // An insertion sort that moves a mark only past strictly higher classes, so equal classes keep
    // their order. Starters have class 0: they neither move nor let a mark pass them.
    for (std::size_t j = k; j > 0 && classes[j] != 0 && classes[j - 1] > classes[j]; --j) {
      std::swap(chars[j], chars[j - 1]);
      std::swap(classes[j], classes[j - 1]);
    }
  }
  // Composition: a character joins the last starter unless a character
  // between them is a starter or has a class as high as its own.
  std::size_t kept = 0;
  std::size_t starter = 0;
  bool have_starter = false;
  int last_class = -1;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    char32_t c = chars[k];
    int cls = classes[k];
    // The test on 0 lets a starter join the starter directly before it, as Hangul vowels need.
    bool unblocked = have_starter && (last_class < cls || last_class == 0);
    if (unblocked) {
      if (char32_t composed = compose_pair(chars[starter], c)) {
        chars[starter] = composed;
        // `last_class` stays as it was, because an absorbed mark no longer stands between the
        // starter and what follows. So a, U+0323, U+0302 first becomes U+1EA1 and then U+1EAD.
        continue;
      }
    }
    if (cls == 0) {
      starter = kept;
      have_starter = true;
    }
    last_class = cls;
    chars[kept] = c;
    classes[kept] = cls;
    ++kept;
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t k = 0; k < kept; ++k) encode_utf8(chars[k], out);
  return out;
}

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_white_space(decode_utf8(s, next))) break;
    begin = next;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // decode_before works on a copy, so `end` stays behind the last character that is not white
    // space.
    std::size_t prev = end;
    if (!is_white_space(decode_before(s, prev))) break;
    end = prev;
  }
  return s.substr(begin, end - begin);
}

}  // namespace quorvan::toolkit
