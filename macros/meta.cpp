/*
 * Builds the tokens for both metadata macros. For a pair, the arguments are read, bounded as XDR
 * strings, encoded as one entry and quoted into a static; the first step that fails returns its
 * compile errors instead, so no partial static comes out. The built-in form encodes nothing
 * itself: it writes two pair invocations, which take the same route when they are expanded in
 * turn. The version text it publishes is also what the compiler's minor version is parsed from.
 */
#include "macros/meta.hpp"

#include <cstdint>
#include <utility>

#include "macros/args.hpp"
#include "macros/entries.hpp"
#include "toolkit/error.hpp"
#include "toolkit/quote.hpp"
#include "xdr/meta.hpp"

// The crate's build script writes both texts as string literals into
// quorvan_build_info.h; a build without it (the unit tests) publishes
// placeholders of the same form.
#if __has_include("quorvan_build_info.h")
#include "quorvan_build_info.h"
#endif
#ifndef QUORVAN_RSVER
#define QUORVAN_RSVER "0.0.0"
#endif
#ifndef QUORVAN_RSSDKVER
#define QUORVAN_RSSDKVER "0.1.0#0000000000000000000000000000000000000000"
#endif

namespace quorvan::macros {

namespace {

using toolkit::TokenStream;

// The budget of every encoding the library makes.
constexpr xdr::Limits kMetaLimits{500, 16777216};

// Puts the codec's own text at the call site, not at the key or value literal.
TokenStream codec_error(const xdr::Error& e) {
  return toolkit::to_compile_error(toolkit::error_at(toolkit::kCallSite, xdr::to_string(e)));
}

}  // namespace

// Two digits for each byte keep different keys apart and make a valid identifier of keys with
// spaces or non-ASCII text. Repeating a key in one Rust module defines the same static twice,
// which does not compile.
std::string meta_static_name(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "__CONTRACT_KEY_";
  name.reserve(name.size() + 2 * key.size());
  for (char c : key) {
    // Plain char may be signed: without the cast, byte 0xC3 could be negative and index before
    // kHex.
    auto b = static_cast<unsigned char>(c);
    name += kHex[b >> 4];
    name += kHex[b & 0xF];
  }
  return name;
}

std::string_view builtin_rsver() { return QUORVAN_RSVER; }
std::string_view builtin_rssdkver() { return QUORVAN_RSSDKVER; }

std::uint32_t rustc_minor_of(std::string_view version) {
  if (version.substr(0, 2) != "1.") return kRustcLatest;
  std::uint64_t minor = 0;
  std::size_t i = 2;
  for (; i < version.size() && version[i] >= '0' && version[i] <= '9'; ++i) {
    minor = minor * 10 + static_cast<std::uint64_t>(version[i] - '0');
    // Checked after each digit, so a long run of digits cannot overflow the product.
    if (minor >= kRustcLatest) return kRustcLatest;
  }
  // "1.63-beta" gives 63; "1." has no digits and "1.63x" a bad ending, so both give kRustcLatest.
  if (i == 2 || (i < version.size() && version[i] != '.' && version[i] != '-')) return kRustcLatest;
  return static_cast<std::uint32_t>(minor);
}

std::uint32_t builtin_rustc_minor() { return rustc_minor_of(builtin_rsver()); }

TokenStream expand_contractmeta(const Invocation& inv) {
  auto args = read_metadata_args(inv.item);
  if (!args) return toolkit::to_compile_errors(args.errors());

  auto key = xdr::StringM<UINT32_MAX>::try_from(std::string_view(args->key));
  if (!key) return codec_error(key.error());
  auto val = xdr::StringM<UINT32_MAX>::try_from(std::string_view(args->val));
  if (!val) return codec_error(val.error());

  // `key` is moved from here, so the static's name below is made from args->key.
  xdr::ScMetaEntry entry{xdr::ScMetaV0{std::move(*key), std::move(*val)}};
  auto bytes = xdr::to_xdr(entry, kMetaLimits);
  if (!bytes) return codec_error(bytes.error());

  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Length and literal come from the same buffer, as Rust rejects an array type whose length
  // differs from its initializer.
  return toolkit::quote(
      "#[doc(hidden)]"
      "#[cfg_attr(target_family = $wasm, link_section = $section)]"
      "static $name: [u8; $len] = *$bytes;",
      {
          {"wasm", toolkit::make_str_literal("wasm")},
          {"section", toolkit::make_str_literal("contractmetav0")},
          {"name", toolkit::make_ident(meta_static_name(args->key))},
          {"len", toolkit::make_suffixed_int(bytes->size(), "usize")},
          {"bytes", toolkit::make_byte_str_literal(data)},
      });
}

TokenStream expand_contractmetabuiltin(const Invocation&) {
  // The input is ignored whatever it holds.
  return toolkit::quote(
      "contractmeta!(key = $rsver_key, val = $rsver,);"
      "contractmeta!(key = $rssdkver_key, val = $rssdkver,);",
      {
          {"rsver_key", toolkit::make_str_literal("rsver")},
          {"rsver", toolkit::make_str_literal(builtin_rsver())},
          {"rssdkver_key", toolkit::make_str_literal("rssdkver")},
          {"rssdkver", toolkit::make_str_literal(builtin_rssdkver())},
      });
}

}  // namespace quorvan::macros
