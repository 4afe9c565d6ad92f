// Spec entries: layouts, kinds, bounds, the section stream and the deepest
// nesting that fits the budget.
#include <functional>

#include <gtest/gtest.h>

#include "xdr/spec.hpp"
#include "xdr/xdr_testing.hpp"

namespace quorvan::xdr {
namespace {

using testing::cat;
using testing::hex;
using testing::kDefault;
using testing::sm;
using testing::word;
using testing::xstr;
using D = ScSpecTypeDef;
using Bytes = std::vector<uint8_t>;

// A function entry with one U32 parameter named `value` and one U32 result. `kIncrement` spells
// out its bytes by hand, so the two must change together.
ScSpecEntry increment() {
  ScSpecFunctionV0 f;
  f.name = *ScSymbol::try_from("increment");
  f.inputs = testing::vm<ScSpecFunctionInputV0, 10>(
      {ScSpecFunctionInputV0{{}, sm<30>("value"), D::U32{}}});
  f.outputs = testing::vm<D, 1>({D::U32{}});
  return ScSpecEntry{std::move(f)};
}

// Kind 0, an empty doc, the name's length 9 with its bytes padded to 12, one input (empty doc,
// 5-byte name padded to 8, type code 4), then one output of type 4. That is 4 + 4 + 16 + 4 + 4 +
// 12 + 4 + 4 + 4 = 56 bytes.
const Bytes kIncrement = hex(
    "00 00 00 00 | 00 00 00 00 | 00 00 00 09, 69 6E 63 72, 65 6D 65 6E, 74 00 00 00 |"
    "00 00 00 01 | 00 00 00 00, 00 00 00 05, 76 61 6C 75, 65 00 00 00, 00 00 00 04 |"
    "00 00 00 01, 00 00 00 04");

// Gives a sample entry per kind, with `which` equal to the kind's number; a value other than 0 to
// 3 falls to the error enum. `Layouts` compares these samples with hand-built words, so a change
// here needs the matching bytes changed there.
ScSpecEntry section_entries(int which) {
  switch (which) {
    case 0:
      return increment();
    case 1: {
      ScSpecUdtStructV0 s{sm<1024>("doc"), sm<80>("lib"), sm<60>("Config"), {}};
      // The map type takes three words (1004, 17, 11) and Bool one, so the second field decodes
      // correctly only if the first one's nested type is read to its exact end.
      s.fields = testing::vm<ScSpecUdtStructFieldV0, 40>(
          {{{}, sm<30>("a"), D::make_map(D::Symbol{}, D::I128{})}, {{}, sm<30>("b"), D::Bool{}}});
      return ScSpecEntry{std::move(s)};
    }
    case 2: {
      ScSpecUdtUnionV0 u{{}, {}, sm<60>("Kind"), {}};
      // A void case ends after its name, while a tuple case goes on with a count and its types.
      // BytesN carries a length word, so the two values encode as 1006, 32, 6.
      u.cases = testing::vm<ScSpecUdtUnionCaseV0, 50>(
          {ScSpecUdtUnionCaseV0{ScSpecUdtUnionCaseVoidV0{{}, sm<60>("None")}},
           ScSpecUdtUnionCaseV0{ScSpecUdtUnionCaseTupleV0{
               {}, sm<60>("Some"), testing::vm<D, 12>({D::make_bytes_n(32), D::U64{}})}}});
      return ScSpecEntry{std::move(u)};
    }
    case 3: {
      ScSpecUdtEnumV0 e{{}, {}, sm<60>("Color"), {}};
      // The values 1 and 7 differ from the positions 0 and 1, so a codec that wrote a case's index
      // in place of its value would fail.
      e.cases = testing::vm<ScSpecUdtEnumCaseV0, 50>({{{}, sm<60>("Red"), 1}, {{}, sm<60>("Blue"), 7}});
      return ScSpecEntry{std::move(e)};
    }
    default: {
      ScSpecUdtErrorEnumV0 e{{}, {}, sm<60>("Error"), {}};
      e.cases = testing::vm<ScSpecUdtErrorEnumCaseV0, 50>({{sm<1024>("d"), sm<60>("Bad"), 3}});
      return ScSpecEntry{std::move(e)};
    }
  }
}

TEST(ScSpecEntry, Layouts) {
  struct Case {
    ScSpecEntry entry;
    ScSpecEntryKind kind;
    Bytes bytes;
  };
  // The expected bytes are put together from words and strings, not by the encoder, so a mistake
  // made alike in writing and reading still shows. The struct without fields must end in a zero
  // count: an empty list is written, not left out.
  const Case cases[] = {
      {increment(), ScSpecEntryKind::FunctionV0, kIncrement},
      {section_entries(1), ScSpecEntryKind::UdtStructV0,
       cat({word(1), xstr("doc"), xstr("lib"), xstr("Config"), word(2),
            cat({xstr(""), xstr("a"), word(1004), word(17), word(11)}),
            cat({xstr(""), xstr("b"), word(1)})})},
      {ScSpecEntry{ScSpecUdtStructV0{{}, {}, sm<60>("Empty"), {}}}, ScSpecEntryKind::UdtStructV0,
       cat({word(1), word(0), word(0), xstr("Empty"), hex("00 00 00 00")})},
      {section_entries(2), ScSpecEntryKind::UdtUnionV0,
       cat({word(2), word(0), word(0), xstr("Kind"), word(2), word(0), word(0), xstr("None"),
            word(1), word(0), xstr("Some"), word(2), word(1006), word(32), word(6)})},
      {section_entries(3), ScSpecEntryKind::UdtEnumV0,
       cat({word(3), word(0), word(0), xstr("Color"), word(2), word(0), xstr("Red"), word(1),
            word(0), xstr("Blue"), word(7)})},
      {section_entries(4), ScSpecEntryKind::UdtErrorEnumV0,
       cat({word(4), word(0), word(0), xstr("Error"), word(1), xstr("d"), xstr("Bad"), word(3)})},
  };
  for (const auto& c : cases) {
    // The discriminant is the variant's index, so this fails if the alternatives and the enum
    // members fall out of order.
    EXPECT_EQ(c.entry.discriminant(), c.kind);
    EXPECT_EQ(to_xdr(c.entry, kDefault).value(), c.bytes) << int(c.kind);
    EXPECT_EQ(testing::decode<ScSpecEntry>(c.bytes).value(), c.entry) << int(c.kind);
  }
  EXPECT_EQ(kIncrement.size(), 56u);
}

TEST(ScSpecEntry, InvalidKinds) {
  // Well-formed data follows each bad kind word, so Invalid cannot be confused with running out of
  // input. The third input has a valid entry kind and fails only inside its first case.
  const Bytes cases[] = {
      cat({word(5), kIncrement}),
      cat({word(uint32_t(-1)), kIncrement}),
      // A union case whose kind word is 2.
      cat({word(2), word(0), word(0), xstr("U"), word(1), word(2), word(0), xstr("A")}),
  };
  for (const auto& bytes : cases) {
    EXPECT_EQ(testing::decode<ScSpecEntry>(bytes).error(), Error(ErrorKind::Invalid));
  }
}

// An entry whose one bounded field has length or count n.
struct BoundCase {
  const char* name;
  // The largest n that must decode; n + 1 must give LengthExceedsMax.
  uint32_t bound;
  // Returns encoded bytes, because the record types carry their bounds as template arguments and
  // the n + 1 input has to go past them.
  std::function<Bytes(uint32_t)> entry;
};

// Encodes a function entry by hand from lengths and counts; inputs and outputs all have type 4
// (U32). Nothing is checked here, and a count past its bound still comes with all its elements, so
// the decoder cannot fail for lack of data.
Bytes function_with(uint32_t name_len, uint32_t inputs, uint32_t outputs, uint32_t param_len,
                    uint32_t doc_len = 0) {
  Bytes b = cat({word(0), xstr(std::string(doc_len, 'd')), xstr(std::string(name_len, 'f')),
                 word(inputs)});
  for (uint32_t i = 0; i < inputs; ++i) {
    b = cat({b, xstr(""), xstr(std::string(param_len, 'p')), word(4)});
  }
  b = cat({b, word(outputs)});
  for (uint32_t i = 0; i < outputs; ++i) b = cat({b, word(4)});
  return b;
}

// Serves kinds 1 to 4, which share one layout: doc, lib, name, count, elements. `element` is one
// field or case, already encoded, and must fit `kind`; it goes unused when `count` is 0.
Bytes udt_with(uint32_t kind, uint32_t lib_len, uint32_t name_len, uint32_t count,
               const Bytes& element) {
  Bytes b = cat({word(kind), xstr(""), xstr(std::string(lib_len, 'l')),
                 xstr(std::string(name_len, 'N')), word(count)});
  for (uint32_t i = 0; i < count; ++i) b = cat({b, element});
  return b;
}

TEST(ScSpecEntry, BoundsAtAndOneOver) {
  const Bytes field = cat({xstr(""), xstr("f"), word(4)});
  const Bytes enum_case = cat({xstr(""), xstr("C"), word(0)});
  const Bytes void_case = cat({word(0), xstr(""), xstr("V")});
  // In each row n drives one field while the others stay within their own bounds, so an error at
  // bound + 1 can come only from that field. Some lambdas refer to the encoded elements above,
  // which must outlive this array.
  const BoundCase cases[] = {
      {"inputs", 10, [](uint32_t n) { return function_with(1, n, 0, 1); }},
      {"outputs", 1, [](uint32_t n) { return function_with(1, 0, n, 1); }},
      {"function name", 32, [](uint32_t n) { return function_with(n, 0, 0, 1); }},
      {"parameter name", 30, [](uint32_t n) { return function_with(1, 1, 0, n); }},
      {"function doc", 1024, [](uint32_t n) { return function_with(1, 0, 0, 1, n); }},
      {"struct fields", 40, [&](uint32_t n) { return udt_with(1, 0, 1, n, field); }},
      {"union cases", 50, [&](uint32_t n) { return udt_with(2, 0, 1, n, void_case); }},
      {"enum cases", 50, [&](uint32_t n) { return udt_with(3, 0, 1, n, enum_case); }},
      {"error enum cases", 50, [&](uint32_t n) { return udt_with(4, 0, 1, n, enum_case); }},
      {"type name", 60, [&](uint32_t n) { return udt_with(1, 0, n, 0, field); }},
      {"lib", 80, [&](uint32_t n) { return udt_with(3, n, 1, 0, field); }},
      {"field name", 30,
       [&](uint32_t n) {
         return udt_with(1, 0, 1, 1, cat({xstr(""), xstr(std::string(n, 'f')), word(4)}));
       }},
      {"enum case name", 60,
       [&](uint32_t n) {
         return udt_with(3, 0, 1, 1, cat({xstr(""), xstr(std::string(n, 'c')), word(0)}));
       }},
      {"tuple case values", 12,
       [&](uint32_t n) {
         // A tuple case by hand: kind 1, empty doc, name, then n and as many type words. The union
         // around it has just this one case, so only the inner count reaches its bound.
         Bytes c = cat({word(1), xstr(""), xstr("T"), word(n)});
         for (uint32_t i = 0; i < n; ++i) c = cat({c, word(4)});
         return udt_with(2, 0, 1, 1, c);
       }},
      {"union case name", 60,
       [&](uint32_t n) {
         return udt_with(2, 0, 1, 1, cat({word(0), xstr(""), xstr(std::string(n, 'v'))}));
       }},
  };
  for (const auto& c : cases) {
    auto at = testing::decode<ScSpecEntry>(c.entry(c.bound));
    ASSERT_TRUE(at.ok()) << c.name << ": " << debug_string(at.error());
    // Encoding the result must give back the input, which shows that the writer accepts the bound
    // too and that nothing was cut off.
    EXPECT_EQ(to_xdr(*at, kDefault).value(), c.entry(c.bound)) << c.name;
    EXPECT_EQ(testing::decode<ScSpecEntry>(c.entry(c.bound + 1)).error(),
              Error(ErrorKind::LengthExceedsMax))
        << c.name;
  }
}

TEST(ScSymbol, TryFrom) {
  EXPECT_EQ(ScSymbol::try_from(std::string(32, 'x'))->value.size(), 32u);
  EXPECT_EQ(ScSymbol::try_from(" !-. ,")->value.as_ref(), " !-. ,");
  EXPECT_TRUE(ScSymbol::try_from("")->value.empty());
  // The star unwraps the optional, and the arrow is `ScSymbol`'s own, which reaches the inner
  // string.
  EXPECT_EQ((*ScSymbol::try_from(""))->size(), 0u);
  EXPECT_FALSE(ScSymbol::try_from(std::string(33, 'x')).has_value());
}

// Decodes a whole section the way the spec reader does: stop at the first
// failure, which fails the section.
Result<std::vector<ScSpecEntry>> decode_section(const Bytes& bytes, Limits limits = kDefault) {
  // One limited reader serves the whole section, so the entries share its length budget.
  Limited<SliceReader> r(SliceReader(bytes), limits);
  auto it = read_xdr_iter<ScSpecEntry>(r);
  std::vector<ScSpecEntry> out;
  while (auto item = it.next()) {
    // The outer optional says whether there is another item, the inner result whether it decoded.
    // On a failure the entries collected so far are dropped.
    if (!item->ok()) return item->error();
    out.push_back(std::move(item->value()));
  }
  return out;
}

TEST(SpecSection, Stream) {
  Bytes all;
  // Entries follow each other with no count or separator; the end of the bytes ends the section.
  for (int i = 0; i < 5; ++i) all = cat({all, to_xdr(section_entries(i), kDefault).value()});
  auto entries = decode_section(all);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ((*entries)[i], section_entries(i));

  // Two bytes are too few for a kind word, so the section fails although the five entries before
  // them are whole.
  EXPECT_EQ(decode_section(cat({all, hex("00 00")})).error(), Error(IoError::unexpected_eof()));
  EXPECT_TRUE(decode_section({})->empty());
  // Every byte of the section counts against one budget.
  EXPECT_TRUE(decode_section(all, Limits{500, all.size()}).ok());
  EXPECT_EQ(decode_section(all, Limits{500, all.size() - 1}).error(),
            Error(ErrorKind::LengthLimitExceeded));
}

// `steps` Vec steps around `inner`.
D nest(size_t steps, D inner) {
  // Each step adds four depth levels: definition, pointer, payload record and element pointer.
  for (size_t i = 0; i < steps; ++i) inner = D::make_vec(std::move(inner));
  return inner;
}

// Wraps `type` in a small entry that has it at `place`. The levels spent before the type differ: 3
// for a result (entry, function, list), 4 for a parameter or field (its record is added), and 6
// for a tuple case (entry, union, list, case, record, list). Any other string gives the tuple
// case.
ScSpecEntry at_place(const std::string& place, D type) {
  if (place == "result") {
    ScSpecFunctionV0 f;
    f.name = *ScSymbol::try_from("f");
    f.outputs = testing::vm<D, 1>({std::move(type)});
    return ScSpecEntry{std::move(f)};
  }
  if (place == "parameter") {
    ScSpecFunctionV0 f;
    f.name = *ScSymbol::try_from("f");
    f.inputs = testing::vm<ScSpecFunctionInputV0, 10>({{{}, sm<30>("p"), std::move(type)}});
    return ScSpecEntry{std::move(f)};
  }
  if (place == "field") {
    return ScSpecEntry{ScSpecUdtStructV0{
        {}, {}, sm<60>("S"),
        testing::vm<ScSpecUdtStructFieldV0, 40>({{{}, sm<30>("a"), std::move(type)}})}};
  }
  return ScSpecEntry{ScSpecUdtUnionV0{
      {}, {}, sm<60>("U"),
      testing::vm<ScSpecUdtUnionCaseV0, 50>({ScSpecUdtUnionCaseV0{ScSpecUdtUnionCaseTupleV0{
          {}, sm<60>("C"), testing::vm<D, 12>({std::move(type)})}}})}};
}

TEST(SpecSection, DeepestNestingUnderTheDefaultBudget) {
  struct Case {
    const char* place;
    bool udt;
    size_t encode_max;
    size_t decode_max;
  };
  // The figures follow from a depth of 500, four levels a step, and 3 for a U32 at the bottom or 4
  // for a udt. A udt parameter at 123 steps needs 4 + 492 + 4 = 500 and just encodes; reading it
  // through the section iterator takes one level more, so decoding stops at 122. A U32 tuple case
  // at 123 steps needs 6 + 492 + 3 = 501, so 122 is the limit both ways.
  const Case cases[] = {
      {"result", false, 123, 123},    {"result", true, 123, 123},
      {"parameter", false, 123, 123}, {"parameter", true, 123, 122},
      {"field", false, 123, 123},     {"field", true, 123, 122},
      {"tuple case", false, 122, 122}, {"tuple case", true, 122, 122},
  };
  for (const auto& c : cases) {
    auto inner = [&] { return c.udt ? D::make_udt(sm<60>("T")) : D(D::U32{}); };
    for (size_t steps : {c.encode_max, c.encode_max + 1}) {
      auto entry = at_place(c.place, nest(steps, inner()));
      auto bytes = to_xdr(entry, kDefault);
      EXPECT_EQ(bytes.ok(), steps == c.encode_max) << c.place << " " << c.udt << " " << steps;
      if (!bytes.ok()) {
        EXPECT_EQ(bytes.error(), Error(ErrorKind::DepthLimitExceeded));
      }
    }
    for (size_t steps : {c.decode_max, c.decode_max + 1}) {
      auto entry = at_place(c.place, nest(steps, inner()));
      // The larger depth lets the writer encode entries that the default budget would refuse, so
      // that the reader is the one to reject them.
      auto bytes = to_xdr(entry, Limits{1000, kDefault.len}).value();
      auto section = decode_section(bytes);
      if (steps == c.decode_max) {
        ASSERT_TRUE(section.ok()) << c.place << " " << c.udt << " " << steps;
        EXPECT_EQ(section->at(0), entry);
      } else {
        ASSERT_FALSE(section.ok()) << c.place << " " << c.udt << " " << steps;
        EXPECT_EQ(section.error(), Error(ErrorKind::DepthLimitExceeded));
      }
    }
  }
}

}  // namespace
}  // namespace quorvan::xdr
