// Documentation text of items, fields, variants and functions, as the spec
// records carry it.
#pragma once

#include <vector>

#include "toolkit/syntax.hpp"
#include "xdr/bounded.hpp"

namespace quorvan::macros {

// The documentation of `attrs`: the values of every `#[doc = "..."]` (doc
// comments included), each trimmed of white space, joined by line feeds and
// cut to the first 1024 bytes. Other attributes add nothing. Never fails.
xdr::StringM<1024> docs_from_attrs(const std::vector<toolkit::Attribute>& attrs);

}  // namespace quorvan::macros
