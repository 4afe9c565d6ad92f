#include "macros/fn_attrs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/fns_testing.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {
namespace {

using namespace fns_testing;

// The attributes of the only function of `ts` that `target` takes, compacted.
std::string routed(const TokenStream& ts, FnAttrTarget target) {
  HasFnsItem item = parsed(ts);
  if (item.fns().empty()) return "<no function>";
  return compact(fn_attrs_for(item.fns().front().attrs(), target));
}

TEST(FnAttrs, EachTargetTakesItsAttributes) {
  struct Case {
    std::string attrs;
    // What the wrapper module and client methods, the spec static and constant function, and
    // the registration statement take ("=" for the attributes as written).
    std::string entry_point, spec_entry, registration;
  };
  const Case cases[] = {
      // A switched-off function is gone whole.
      {"#[cfg(feature = \"x\")]", "=", "=", "="},
      {"#[cfg(test)] #[cfg(not(any()))]", "=", "=", "="},
      // Function-only attributes stay on the function.
      {"#[inline] #[inline(always)] #[cold] #[track_caller]", "", "", ""},
      {"#[must_use] #[must_use = \"why\"] #[target_feature(enable = \"simd128\")]", "", "", ""},
      {"#[no_mangle] #[export_name = \"e\"] #[link_section = \"s\"]", "", "", ""},
      {"#[naked] #[instruction_set(arm::a32)]", "", "", ""},
      {"#[unsafe(no_mangle)] #[unsafe(export_name = \"e\")]", "", "", ""},
      // A deprecation is about calls of the function.
      {"#[deprecated] #[deprecated(note = \"n\")] #[deprecated = \"n\"]", "=", "", ""},
      // Documentation, lint and any other attributes: as written, but not on a statement.
      {"/// Doc.\n #[doc = \"more\"]", "=", "=", ""},
      {"#[allow(dead_code)] #[warn(unused)] #[deny(x)] #[forbid(y)]", "=", "=", ""},
      // An expectation holds for the function: a copy could go unfulfilled, so it only allows.
      {"#[expect(z, reason = \"r\")] #[cfg_attr(a, expect(y))]",
       "#[allow(z, reason = \"r\")] #[cfg_attr(a, allow(y))]",
       "#[allow(z, reason = \"r\")] #[cfg_attr(a, allow(y))]", ""},
      {"#[rustfmt::skip] #[my::inline] #[::inline]", "=", "=", ""},
      // A `cfg_attr` keeps what its target takes of its list, and stays whole when that is all.
      {"#[cfg_attr(feature = \"x\", inline)]", "", "", ""},
      {"#[cfg_attr(feature = \"x\", doc = \"d\", allow(unused),)]", "=", "=", ""},
      {"#[cfg_attr(feature = \"x\", inline, doc = \"d\")]", "#[cfg_attr(feature=\"x\",doc=\"d\")]",
       "#[cfg_attr(feature=\"x\",doc=\"d\")]", ""},
      {"#[cfg_attr(feature = \"x\", cfg(test), must_use)]", "#[cfg_attr(feature=\"x\",cfg(test))]",
       "#[cfg_attr(feature=\"x\",cfg(test))]", "#[cfg_attr(feature=\"x\",cfg(test))]"},
      {"#[cfg_attr(a, cfg_attr(b, track_caller, allow(x)), deprecated)]",
       "#[cfg_attr(a,cfg_attr(b,allow(x)),deprecated)]", "#[cfg_attr(a,cfg_attr(b,allow(x)))]", ""},
      {"#[cfg_attr(a, cfg_attr(b, cfg(c)))] #[cfg_attr(a)]", "=", "=", "="},
  };
  for (const Case& c : cases) {
    TokenStream ts = tokens("impl C { " + c.attrs + " pub fn f() {} }");
    const std::string as_written = compact(tokens(c.attrs));
    auto want = [&](const std::string& w) { return w == "=" ? as_written : compact(tokens(w)); };
    EXPECT_EQ(routed(ts, FnAttrTarget::EntryPoint), want(c.entry_point)) << c.attrs;
    EXPECT_EQ(routed(ts, FnAttrTarget::SpecEntry), want(c.spec_entry)) << c.attrs;
    EXPECT_EQ(routed(ts, FnAttrTarget::Registration), want(c.registration)) << c.attrs;
  }
}

TEST(FnAttrs, KeptTreesAreTheInputsOwn) {
  // As written: every tree is the input's, the brackets included.
  TokenStream ts = tokens("impl C { #[cfg(test)] pub fn f() {} }");
  TokenStream out = fn_attrs_for(parsed(ts).fns().front().attrs(), FnAttrTarget::Registration);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[1].origin, 0u);
  EXPECT_EQ(out[1].origin, ts[2].stream()[1].origin);

  // Rebuilt: the condition and the kept attribute are the input's trees.
  ts = tokens("impl C { #[cfg_attr(feature = \"x\", inline, doc = \"d\")] pub fn f() {} }");
  out = fn_attrs_for(parsed(ts).fns().front().attrs(), FnAttrTarget::SpecEntry);
  ASSERT_EQ(out.size(), 2u);
  const TokenStream& written = ts[2].stream()[1].stream()[1].stream();
  const TokenStream& list = out[1].stream()[1].stream();
  ASSERT_EQ(list.size(), 7u);  // feature = "x" , doc = "d"
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_EQ(list[i].origin, written[i].origin) << i;
  for (std::size_t i : {4u, 5u, 6u}) EXPECT_EQ(list[i].origin, written[i + 2].origin) << i;
}

TEST(FnAttrs, MetaFragmentsAreJudgedByWhatTheyHold) {
  // `#[$m]` with `$m:meta` reaches the macro as an invisible group inside the brackets.
  for (const char* meta : {"inline", "cfg_attr(x, cold)"}) {
    TokenStream ts =
        toolkit::quote("impl C { #[$m] #[cfg_attr(y, $m)] pub fn f() {} }",
                       {{"m", toolkit::make_group(toolkit::Delimiter::None, tokens(meta))}});
    EXPECT_EQ(routed(ts, FnAttrTarget::EntryPoint), "") << meta;
  }
  TokenStream ts =
      toolkit::quote("impl C { #[$m] pub fn f() {} }",
                     {{"m", toolkit::make_group(toolkit::Delimiter::None, tokens("cfg(test)"))}});
  EXPECT_EQ(routed(ts, FnAttrTarget::Registration), "#[cfg(test)]");
}

}  // namespace
}  // namespace quorvan::macros
