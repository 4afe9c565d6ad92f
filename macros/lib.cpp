/*
 * Holds one row for each macro, with its name, its kind and its expansion function, and answers
 * the calls about a macro from that row. A row's position is the macro's numeric value, so a new
 * macro needs its row at the matching place; the lookup by name relies on this too when it casts a
 * position back to `Macro`.
 */
#include "macros/lib.hpp"

#include <array>

#include "macros/entries.hpp"

namespace quorvan::macros {

namespace {

struct TableRow {
  const char* name;
  bool attribute;
  toolkit::TokenStream (*entry)(const Invocation&);
};

// In the order of `Macro`.
constexpr std::array<TableRow, kMacroCount> kTable{{
    {"internal_symbol_short", false, expand_internal_symbol_short},
    {"symbol_short", false, expand_symbol_short},
    {"contractspecfn", true, expand_contractspecfn},
    {"contract", true, expand_contract},
    {"contractimpl", true, expand_contractimpl},
    {"contractmetabuiltin", false, expand_contractmetabuiltin},
    {"contractmeta", false, expand_contractmeta},
    {"contracttype", true, expand_contracttype},
    {"contracterror", true, expand_contracterror},
    {"contractfile", false, expand_contractfile},
    {"contractclient", true, expand_contractclient},
    {"contractimport", false, expand_contractimport},
}};

const TableRow& row(Macro m) {
  auto i = static_cast<std::size_t>(m);
  // A `Macro` cast from a raw number can lie outside the enumerators: 12 panics here instead of
  // reading past the last row.
  if (i >= kTable.size()) toolkit::panic("unknown macro index " + std::to_string(i));
  return kTable[i];
}

}  // namespace

const char* macro_name(Macro m) { return row(m).name; }

std::optional<Macro> macro_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (name == kTable[i].name) return static_cast<Macro>(i);
  }
  return std::nullopt;
}

bool is_attribute_macro(Macro m) { return row(m).attribute; }

toolkit::TokenStream expand(const Invocation& inv) { return row(inv.macro).entry(inv); }

}  // namespace quorvan::macros
