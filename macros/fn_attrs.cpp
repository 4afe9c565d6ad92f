#include "macros/fn_attrs.hpp"

#include <array>
#include <span>
#include <string_view>

#include "toolkit/error.hpp"
#include "toolkit/parser.hpp"

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;
using toolkit::TokenTree;
using Metas = std::span<const TokenTree>;

// Attributes that the compiler takes on functions (and closures) only, or
// whose meaning is the function's own code or symbol.
constexpr std::array<std::string_view, 10> kFunctionOnly = {
    "inline",    "cold",        "track_caller", "must_use", "target_feature",
    "no_mangle", "export_name", "link_section", "naked",    "instruction_set",
};

enum class AttrKind : std::uint8_t { Cfg, CfgAttr, FunctionOnly, Deprecation, Expectation, Other };

// A meta that is one invisible group (a `$m:meta` fragment) stands for what it holds.
Metas unwrapped(Metas meta) {
  while (meta.size() == 1 && meta[0].is_group(toolkit::Delimiter::None)) meta = meta[0].stream();
  return meta;
}

bool single_paren_group_after_ident(Metas meta) {
  return meta.size() == 2 && meta[1].is_group(toolkit::Delimiter::Parenthesis);
}

AttrKind kind_of(Metas written, int depth) {
  const Metas meta = unwrapped(written);
  if (meta.empty() || !meta[0].is_ident()) return AttrKind::Other;       // `::a::b` and the like
  if (meta.size() > 1 && meta[1].is_punct(':')) return AttrKind::Other;  // a path of segments
  const std::string_view name = meta[0].text;
  if (name == "cfg") return AttrKind::Cfg;
  if (name == "cfg_attr" && single_paren_group_after_ident(meta)) return AttrKind::CfgAttr;
  // `unsafe(no_mangle)` and the like; nothing else may stand in `unsafe(...)`.
  if (name == "unsafe" && single_paren_group_after_ident(meta) &&
      depth < toolkit::kMaxNestingDepth) {
    return kind_of(meta[1].stream(), depth + 1) == AttrKind::FunctionOnly ? AttrKind::FunctionOnly
                                                                          : AttrKind::Other;
  }
  if (name == "deprecated") return AttrKind::Deprecation;
  if (name == "expect") return AttrKind::Expectation;
  for (std::string_view f : kFunctionOnly) {
    if (name == f) return AttrKind::FunctionOnly;
  }
  return AttrKind::Other;
}

bool target_takes(AttrKind kind, FnAttrTarget target) {
  switch (kind) {
    case AttrKind::Cfg:
    case AttrKind::CfgAttr:
      return true;
    case AttrKind::FunctionOnly:
      return false;
    case AttrKind::Deprecation:
      return target == FnAttrTarget::EntryPoint;
    case AttrKind::Expectation:
    case AttrKind::Other:
      return target != FnAttrTarget::Registration;
  }
  return true;
}

enum class RouteOutcome : std::uint8_t { Keep, Drop, Rebuilt };

struct RoutedMeta {
  RouteOutcome outcome = RouteOutcome::Keep;
  TokenStream tokens;  // Rebuilt only
};

RoutedMeta route_meta(Metas written, FnAttrTarget target, int depth);

// `cfg_attr(pred, a, b, ...)` with only the attributes that `target` takes.
RoutedMeta route_cfg_attr(Metas meta, FnAttrTarget target, int depth) {
  const TokenTree& list = meta[1];
  const TokenStream& content = list.stream();
  // The condition, then one piece per attribute of the list.
  std::vector<Metas> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= content.size(); ++i) {
    if (i == content.size() || content[i].is_punct(',')) {
      if (i > start || i < content.size()) {
        pieces.push_back(Metas(content).subspan(start, i - start));
      }
      start = i + 1;
    }
  }
  if (pieces.size() < 2) return {};  // no list: the compiler has its word on it

  std::vector<RoutedMeta> routed;
  bool all_kept = true;
  bool any_kept = false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    routed.push_back(route_meta(pieces[i], target, depth + 1));
    all_kept = all_kept && routed.back().outcome == RouteOutcome::Keep;
    any_kept = any_kept || routed.back().outcome != RouteOutcome::Drop;
  }
  if (all_kept) return {};
  if (!any_kept) return {RouteOutcome::Drop, {}};

  TokenStream inner(pieces[0].begin(), pieces[0].end());
  for (std::size_t i = 0; i < routed.size(); ++i) {
    if (routed[i].outcome == RouteOutcome::Drop) continue;
    inner.push_back(toolkit::make_punct(','));
    if (routed[i].outcome == RouteOutcome::Keep) {
      inner.insert(inner.end(), pieces[i + 1].begin(), pieces[i + 1].end());
    } else {
      inner.insert(inner.end(), routed[i].tokens.begin(), routed[i].tokens.end());
    }
  }
  TokenStream out{meta[0]};
  out.push_back(toolkit::make_group(toolkit::Delimiter::Parenthesis, std::move(inner), list.span));
  return {RouteOutcome::Rebuilt, std::move(out)};
}

// Past the bound on nesting a meta is kept as written: the compiler judges it.
RoutedMeta route_meta(Metas written, FnAttrTarget target, int depth) {
  if (depth >= toolkit::kMaxNestingDepth) return {};
  const AttrKind kind = kind_of(written, depth);
  if (kind == AttrKind::CfgAttr) return route_cfg_attr(unwrapped(written), target, depth);
  if (!target_takes(kind, target)) return {RouteOutcome::Drop, {}};
  if (kind == AttrKind::Expectation) {
    // The function's own `expect` holds for the function; a copy of it would go unfulfilled
    // wherever the lint does not fire on the generated item, so the copies only allow.
    const Metas meta = unwrapped(written);
    TokenStream allow(meta.begin(), meta.end());
    allow.front() = toolkit::make_ident("allow", meta[0].span);
    return {RouteOutcome::Rebuilt, std::move(allow)};
  }
  return {};
}

}  // namespace

TokenStream fn_attrs_for(const std::vector<toolkit::Attribute>& attrs, FnAttrTarget target) {
  TokenStream out;
  for (const toolkit::Attribute& a : attrs) {
    const TokenTree& brackets = a.group.front();
    RoutedMeta r = route_meta(brackets.stream(), target, 0);
    if (r.outcome == RouteOutcome::Keep) {
      toolkit::append(out, toolkit::to_tokens(a));
    } else if (r.outcome == RouteOutcome::Rebuilt) {
      out.push_back(toolkit::make_punct('#'));
      if (a.inner) out.push_back(toolkit::make_punct('!'));
      out.push_back(
          toolkit::make_group(toolkit::Delimiter::Bracket, std::move(r.tokens), brackets.span));
    }
  }
  return out;
}

}  // namespace quorvan::macros
