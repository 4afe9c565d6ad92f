#include "macros/doc.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/literal.hpp"
#include "toolkit/unicode.hpp"

namespace quorvan::macros {

namespace {

// The text of a `#[doc = "..."]` attribute; nothing for any other attribute,
// `#[doc(hidden)]` and `#[doc = some_macro!()]` included. A value that a
// declarative macro passed in as a `literal` or `expr` fragment arrives inside
// invisible groups (one per macro it went through): the literal in them counts.
std::optional<std::string> doc_text(const toolkit::Attribute& attr) {
  const toolkit::TokenTree* name = attr.path.get_ident();
  if (name == nullptr || name->text != "doc") return std::nullopt;
  if (attr.form != toolkit::AttrForm::NameValue) return std::nullopt;
  const toolkit::TokenRange& value = attr.value.tokens;
  if (value.size() != 1) return std::nullopt;
  const toolkit::TokenTree* lit = toolkit::lone_literal(value.front());
  if (lit == nullptr) return std::nullopt;
  return toolkit::string_literal_value(lit->text);
}

}  // namespace

xdr::StringM<1024> docs_from_attrs(const std::vector<toolkit::Attribute>& attrs) {
  std::string text;
  bool first = true;
  for (const toolkit::Attribute& attr : attrs) {
    std::optional<std::string> line = doc_text(attr);
    if (!line) continue;
    if (!first) text += '\n';
    first = false;
    text += toolkit::trim_white_space(*line);
  }
  // The field is a byte string: the cut may fall inside a character.
  if (text.size() > xdr::StringM<1024>::kMaxLen) text.resize(xdr::StringM<1024>::kMaxLen);
  auto doc = xdr::StringM<1024>::try_from(std::move(text));
  return doc.ok() ? std::move(*doc) : xdr::StringM<1024>();
}

}  // namespace quorvan::macros
