#!/usr/bin/env python3
r"""Generates unicode_tables.cpp from the Unicode Character Database.

Reads the database files of Debian's `unicode-data` package:
  DerivedCoreProperties.txt  XID_Start, XID_Continue, Cased, Case_Ignorable,
                             Grapheme_Extend
  PropList.txt               White_Space
  UnicodeData.txt            simple upper- and lower-case mappings, general
                             categories (for the characters that debug
                             escaping shows as \u{...}), canonical combining
                             classes and canonical decompositions
  SpecialCasing.txt          full (multi-character) mappings, unconditional ones
  CompositionExclusions.txt  decompositions that NFC does not compose back

Usage: unicode_gen.py [UCD_DIR] > unicode_tables.cpp
"""

import os
import sys

UCD = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"


def read_lines(name):
    with open(os.path.join(UCD, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def read_property(name, wanted):
    """Code points of each wanted property, as sorted merged ranges."""
    points = {p: set() for p in wanted}
    for fields in read_lines(name):
        prop = fields[1]
        if prop not in points:
            continue
        if ".." in fields[0]:
            lo, hi = (int(x, 16) for x in fields[0].split(".."))
        else:
            lo = hi = int(fields[0], 16)
        points[prop].update(range(lo, hi + 1))
    return {p: to_ranges(s) for p, s in points.items()}


def to_ranges(points):
    ranges = []
    for c in sorted(points):
        if ranges and ranges[-1][1] + 1 == c:
            ranges[-1][1] = c
        else:
            ranges.append([c, c])
    return ranges


def read_not_printable():
    """Characters shown escaped: unassigned ones, and those of the
    categories Cc Cf Cs Co Zl Zp Zs except the space."""
    hidden = {"Cc", "Cf", "Cs", "Co", "Zl", "Zp", "Zs"}
    assigned = set()
    escaped = set()
    first = None
    for fields in read_lines("UnicodeData.txt"):
        c = int(fields[0], 16)
        name, category = fields[1], fields[2]
        if name.endswith(", First>"):
            first = c
            continue
        lo = first if name.endswith(", Last>") else c
        first = None
        points = range(lo, c + 1)
        assigned.update(points)
        if category in hidden:
            escaped.update(points)
    escaped.discard(0x20)
    escaped.update(c for c in range(0x110000) if c not in assigned)
    return to_ranges(escaped)


def read_case_mappings():
    """Full lower- and upper-case mappings: {code point: [mapped code points]}."""
    lower, upper = {}, {}
    for fields in read_lines("UnicodeData.txt"):
        c = int(fields[0], 16)
        if fields[12]:
            upper[c] = [int(fields[12], 16)]
        if fields[13]:
            lower[c] = [int(fields[13], 16)]
    for fields in read_lines("SpecialCasing.txt"):
        # A fifth field holds a condition (language or context): skipped.
        if len(fields) > 4 and fields[4]:
            continue
        c = int(fields[0], 16)
        lo = [int(x, 16) for x in fields[1].split()]
        up = [int(x, 16) for x in fields[3].split()]
        if lo != [c]:
            lower[c] = lo
        else:
            lower.pop(c, None)
        if up != [c]:
            upper[c] = up
        else:
            upper.pop(c, None)
    return lower, upper


def read_normalization():
    """Canonical combining classes as [lo, hi, class] runs (class 0 left
    out), one-level canonical decompositions {code point: [1 or 2 code
    points]}, and the primary composites {(first, second): composite}."""
    classes = {}
    decompositions = {}
    for fields in read_lines("UnicodeData.txt"):
        c = int(fields[0], 16)
        if int(fields[3]):
            classes[c] = int(fields[3])
        if fields[5] and not fields[5].startswith("<"):
            decompositions[c] = [int(x, 16) for x in fields[5].split()]
    excluded = {int(fields[0], 16) for fields in read_lines("CompositionExclusions.txt")}
    compositions = {}
    for c, d in decompositions.items():
        # Singletons and decompositions that start with a non-starter never
        # compose (the full composition exclusion).
        if len(d) != 2 or c in excluded or classes.get(c, 0) or classes.get(d[0], 0):
            continue
        compositions[tuple(d)] = c
    runs = []
    for c in sorted(classes):
        if runs and runs[-1][1] + 1 == c and runs[-1][2] == classes[c]:
            runs[-1][1] = c
        else:
            runs.append([c, c, classes[c]])
    return runs, decompositions, compositions


def emit_rows(out, kind, name, rows, per_line):
    """A constant array of `kind` records, each row's numbers in hexadecimal,
    `per_line` records a line."""
    out.append(f"constexpr {kind} {name}[] = {{")
    row = []
    for fields in rows:
        row.append("{" + ", ".join(f"0x{x:X}" for x in fields) + "}")
        if len(row) == per_line:
            out.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        out.append("    " + ", ".join(row) + ",")
    out.append("};")
    out.append("")


def emit_triples(out, kind, name, rows):
    emit_rows(out, kind, name, rows, 4)


def emit_ranges(out, name, ranges):
    emit_rows(out, "Range", name, ranges, 6)


def emit_mapping(out, name, mapping):
    out.append(f"constexpr CaseEntry {name}[] = {{")
    for c in sorted(mapping):
        to = mapping[c] + [0] * (3 - len(mapping[c]))
        out.append(f"    {{0x{c:X}, {{" + ", ".join(f"0x{x:X}" for x in to) + "}},")
    out.append("};")
    out.append("")


def main():
    core = read_property(
        "DerivedCoreProperties.txt", ["XID_Start", "XID_Continue", "Cased", "Case_Ignorable", "Grapheme_Extend"]
    )
    white = read_property("PropList.txt", ["White_Space"])["White_Space"]
    lower, upper = read_case_mappings()
    for m in (lower, upper):
        assert all(1 <= len(v) <= 3 for v in m.values())
    classes, decompositions, compositions = read_normalization()
    assert all(1 <= len(v) <= 2 for v in decompositions.values())
    assert all(cls < 256 for _, _, cls in classes)

    out = [
        "// Generated by unicode_gen.py from the Unicode Character Database; do not edit.",
        "",
        "#include <cstddef>",
        "",
        "namespace quorvan::toolkit::tables {",
        "",
        "namespace {",
        "",
        "struct Range {",
        "  char32_t lo;",
        "  char32_t hi;",
        "};",
        "",
        "struct CaseEntry {",
        "  char32_t from;",
        "  char32_t to[3];",
        "};",
        "",
        "// A run of characters of one canonical combining class; a",
        "// decomposition into `first` and `second` (0 for a single character);",
        "// a composition of `first` and `second` into `to`.",
        "struct ClassRun {",
        "  char32_t lo;",
        "  char32_t hi;",
        "  char32_t combining_class;",
        "};",
        "",
        "struct Decomposition {",
        "  char32_t from;",
        "  char32_t first;",
        "  char32_t second;",
        "};",
        "",
        "struct Composition {",
        "  char32_t first;",
        "  char32_t second;",
        "  char32_t to;",
        "};",
        "",
    ]
    emit_ranges(out, "kXidStart", core["XID_Start"])
    emit_ranges(out, "kXidContinue", core["XID_Continue"])
    emit_ranges(out, "kCased", core["Cased"])
    emit_ranges(out, "kCaseIgnorable", core["Case_Ignorable"])
    emit_ranges(out, "kWhiteSpace", white)
    emit_ranges(out, "kGraphemeExtend", core["Grapheme_Extend"])
    emit_ranges(out, "kNotPrintable", read_not_printable())
    emit_mapping(out, "kLower", lower)
    emit_mapping(out, "kUpper", upper)
    emit_triples(out, "ClassRun", "kCombiningClass", classes)
    emit_triples(out, "Decomposition", "kDecomposition",
                 [(c, d[0], d[1] if len(d) == 2 else 0) for c, d in sorted(decompositions.items())])
    emit_triples(out, "Composition", "kComposition",
                 [(a, b, c) for (a, b), c in sorted(compositions.items())])
    out += [
        "template <std::size_t N>",
        "bool in(const Range (&table)[N], char32_t c) {",
        "  std::size_t lo = 0, hi = N;",
        "  while (lo < hi) {",
        "    std::size_t mid = lo + (hi - lo) / 2;",
        "    if (table[mid].hi < c) {",
        "      lo = mid + 1;",
        "    } else if (table[mid].lo > c) {",
        "      hi = mid;",
        "    } else {",
        "      return true;",
        "    }",
        "  }",
        "  return false;",
        "}",
        "",
        "template <std::size_t N>",
        "int map(const CaseEntry (&table)[N], char32_t c, char32_t* out) {",
        "  std::size_t lo = 0, hi = N;",
        "  while (lo < hi) {",
        "    std::size_t mid = lo + (hi - lo) / 2;",
        "    if (table[mid].from < c) {",
        "      lo = mid + 1;",
        "    } else if (table[mid].from > c) {",
        "      hi = mid;",
        "    } else {",
        "      int n = 0;",
        "      while (n < 3 && table[mid].to[n] != 0) {",
        "        out[n] = table[mid].to[n];",
        "        ++n;",
        "      }",
        "      return n;",
        "    }",
        "  }",
        "  return 0;",
        "}",
        "",
        "}  // namespace",
        "",
        "int combining_class(char32_t c) {",
        "  std::size_t lo = 0, hi = sizeof(kCombiningClass) / sizeof(kCombiningClass[0]);",
        "  while (lo < hi) {",
        "    std::size_t mid = lo + (hi - lo) / 2;",
        "    if (kCombiningClass[mid].hi < c) {",
        "      lo = mid + 1;",
        "    } else if (kCombiningClass[mid].lo > c) {",
        "      hi = mid;",
        "    } else {",
        "      return static_cast<int>(kCombiningClass[mid].combining_class);",
        "    }",
        "  }",
        "  return 0;",
        "}",
        "",
        "int decompose(char32_t c, char32_t* out) {",
        "  std::size_t lo = 0, hi = sizeof(kDecomposition) / sizeof(kDecomposition[0]);",
        "  while (lo < hi) {",
        "    std::size_t mid = lo + (hi - lo) / 2;",
        "    if (kDecomposition[mid].from < c) {",
        "      lo = mid + 1;",
        "    } else if (kDecomposition[mid].from > c) {",
        "      hi = mid;",
        "    } else {",
        "      out[0] = kDecomposition[mid].first;",
        "      out[1] = kDecomposition[mid].second;",
        "      return out[1] == 0 ? 1 : 2;",
        "    }",
        "  }",
        "  return 0;",
        "}",
        "",
        "char32_t compose(char32_t first, char32_t second) {",
        "  std::size_t lo = 0, hi = sizeof(kComposition) / sizeof(kComposition[0]);",
        "  while (lo < hi) {",
        "    std::size_t mid = lo + (hi - lo) / 2;",
        "    const Composition& e = kComposition[mid];",
        "    if (e.first < first || (e.first == first && e.second < second)) {",
        "      lo = mid + 1;",
        "    } else if (e.first > first || e.second > second) {",
        "      hi = mid;",
        "    } else {",
        "      return e.to;",
        "    }",
        "  }",
        "  return 0;",
        "}",
        "",
        "bool xid_start(char32_t c) { return in(kXidStart, c); }",
        "bool xid_continue(char32_t c) { return in(kXidContinue, c); }",
        "bool cased(char32_t c) { return in(kCased, c); }",
        "bool case_ignorable(char32_t c) { return in(kCaseIgnorable, c); }",
        "bool white_space(char32_t c) { return in(kWhiteSpace, c); }",
        "bool grapheme_extend(char32_t c) { return in(kGraphemeExtend, c); }",
        "bool not_printable(char32_t c) { return in(kNotPrintable, c); }",
        "int lower(char32_t c, char32_t* out) { return map(kLower, c, out); }",
        "int upper(char32_t c, char32_t* out) { return map(kUpper, c, out); }",
        "",
        "}  // namespace quorvan::toolkit::tables",
    ]
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
