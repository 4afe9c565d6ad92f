// Which attributes of a contract function go with which of the items made
// for it.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// The items made for a contract function, by what of its attributes they
// take. Every one takes `cfg` and `cfg_attr`, so that a function switched off
// is gone whole. Attributes that the compiler allows on functions only
// (`inline`, `cold`, `track_caller`, `must_use`, `target_feature`,
// `no_mangle`, `export_name`, `link_section`, `naked`, `instruction_set`,
// also written inside `unsafe(...)`) stay on the function alone.
enum class FnAttrTarget : std::uint8_t {
  // The wrapper module and the client's methods: every other attribute (its
  // documentation, lint attributes, `deprecated`, any other), `expect(...)`
  // written as `allow(...)`.
  EntryPoint,
  // The spec static and its constant function: the same but `deprecated`,
  // which is about calling the function, and would make the static's own
  // initialiser warn.
  SpecEntry,
  // The registration statement of the start-up function: `cfg` only.
  Registration,
};

// The attributes of `attrs` that `target` takes, in source order. A
// `cfg_attr` keeps its condition and the attributes in its list that the
// target takes (nested `cfg_attr` alike); it is left out when none remains,
// and re-emitted as written when all remain.
toolkit::TokenStream fn_attrs_for(const std::vector<toolkit::Attribute>& attrs,
                                  FnAttrTarget target);

}  // namespace quorvan::macros
