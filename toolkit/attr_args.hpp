// The attribute-argument reader: splits `key = value, flag, key(list), ...`
// into items and reads the items into typed records, gathering every problem
// (unknown, duplicate and missing keys, values of the wrong form) before the
// caller fails, each at its own span.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// The written form of one item of an argument list.
enum class ArgForm {
  Word,       // a key alone: `export`
  NameValue,  // `key = value`
  List,       // a key with a parenthesised list: `key(a, b)`
  Literal,    // a literal alone: `"text"`
};

// One comma-separated item of an argument list.
struct ArgItem {
  ArgForm form = ArgForm::Word;
  // The key's path text, segments joined by `::` (empty for Literal).
  std::string key;
  // The whole item as written, for error spans.
  TokenStream tokens;
  // NameValue: the value's tokens. List: the parenthesised group.
  // Literal: the literal.
  TokenStream value;
};

// Splits an argument list (an optional trailing comma, possibly empty) into
// its items. Tokens that form no such list give one error at the first
// token that cannot be taken (the call site for an early end of input).
Result<std::vector<ArgItem>> split_attr_args(const TokenStream& args);

// A value together with the span of the tokens it was read from (the call
// site when it was not written).
template <class T>
struct Spanned {
  T value{};
  SpanId start = kCallSite;
  SpanId end = kCallSite;
};

// One field of a record being read: its key, whether it must be given, and
// how its item is read (returning the problems, if any; a reader stores the
// value it took in the record under construction).
struct ArgField {
  std::string_view key;
  bool required = false;
  std::function<Errors(const ArgItem&)> read;
};

// Reads `items` against `fields` (given in the record's declaration order):
// every item in turn (bare literals, unknown keys, duplicates, each known key
// handed to its field's reader), then one error per required key not seen,
// at the call site. Returns every error found, in that order; empty when the
// record stands.
Errors read_attr_args(const std::vector<ArgItem>& items, const std::vector<ArgField>& fields);

// The message for an unknown key, with the suggestion of the closest of
// `keys` when one is similar enough.
std::string unknown_key_message(std::string_view key, const std::vector<std::string_view>& keys);

// Jaro-Winkler similarity of two texts, over their characters, in [0, 1].
double jaro_winkler(std::string_view a, std::string_view b);

// The kind of a value, as named in "Unexpected type" errors: a literal's
// kind (`str`, `bool`, `int`, `byte string`, ...) or an expression's
// (`path`, `call`, `array`, ...). `value` is looked through invisible groups.
std::string value_kind(const TokenStream& value);

// Typed readers of one item, each with the reader's own error texts.
// A string: a string literal, plain or raw, its text after escapes.
Result<std::string> read_string_arg(const ArgItem& item);
// A string with the span of its literal.
Result<Spanned<std::string>> read_spanned_string_arg(const ArgItem& item);
// A boolean: the key alone, `true` / `false`, or a string holding exactly
// true or false.
Result<bool> read_bool_arg(const ArgItem& item);
// A path: a string literal holding a path, or the path written bare.
Result<Path> read_path_arg(const ArgItem& item);
// A type: a string literal holding one type.
Result<Type> read_type_arg(const ArgItem& item);

}  // namespace quorvan::toolkit
