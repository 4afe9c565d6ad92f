/*
 * Builds the Rust tokens that give a user type a fuzzing twin and a conversion from the twin back
 * to the type. Each derive function prepares two fragments, the twin's declaration and an
 * expression that rebuilds the user type, and hands both to quote_arbitrary, which sets them in
 * one shared block. The fragments depend on that block: they read the names `v` and `env`, which
 * are the parameters of the function it writes. Both struct forms go through one common body,
 * while the two enum forms build a `match` with one arm per variant.
 */
#include "macros/arbitrary.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "toolkit/parser.hpp"
#include "toolkit/quote.hpp"

namespace quorvan::macros {

namespace {

using toolkit::quote;
using toolkit::TokenStream;
using toolkit::TokenTree;

// `<{ty} as {C}::testutils::arbitrary::QuorvanArbitrary>::Prototype`
TokenStream proto_of(const TokenStream& crate_path, const toolkit::Type& ty) {
  // The twin's field type is reached through the trait, so the field's type is spliced in as
  // written and the Rust compiler resolves it. For `u32` the result starts `<u32 as`.
  return quote("<$ty as $C::testutils::arbitrary::QuorvanArbitrary>::Prototype",
               {{"ty", toolkit::to_tokens(ty)}, {"C", crate_path}});
}

// The prototypes of `fields`' types, in order.
std::vector<TokenStream> protos_of(const TokenStream& crate_path,
                                   const std::vector<toolkit::Field>& fields) {
  std::vector<TokenStream> out;
  out.reserve(fields.size());
  // Order and count must match `fields`, because the templates pair these entries with field names
  // by position.
  for (const toolkit::Field& f : fields) out.push_back(proto_of(crate_path, f.ty));
  return out;
}

}  // namespace

TokenTree arbitrary_proto_name(const TokenTree& ident) {
  std::string_view name = ident.text;
  // `r#` is legal only at the start of an identifier, so it has to go before the prefix is added:
  // `r#type` becomes `Arbitrarytype`.
  if (name.substr(0, 2) == "r#") name.remove_prefix(2);
  return toolkit::make_ident("Arbitrary" + std::string(name), ident.span);
}

TokenStream quote_arbitrary(const TokenStream& crate_path, const toolkit::Visibility& vis,
                            const TokenTree& ident, TokenTree proto, TokenStream decl,
                            TokenStream ctor) {
  // The unnamed constant gives the `use` lines and the twin a scope of their own, so several
  // derived types in one module don't clash over the imports. The imported `std` is also what
  // `std::result::Result` in the signature resolves to.
  return quote(
      "const _: () = {"
      "  use $C::testutils::arbitrary::std;"
      "  use $C::testutils::arbitrary::arbitrary;"
      "  use $C::testutils::arbitrary::std::thread_local;"
      "  #[derive($C::testutils::arbitrary::arbitrary::Arbitrary)]"
      "  #[derive(::core::fmt::Debug, ::core::clone::Clone, ::core::cmp::Eq,"
      "      ::core::cmp::PartialEq, ::core::cmp::Ord, ::core::cmp::PartialOrd)]"
      "  $vis $decl"
      "  impl $C::testutils::arbitrary::QuorvanArbitrary for $T {"
      "    type Prototype = $proto;"
      "  }"
      "  impl $C::TryFromVal<$C::Env, $proto> for $T {"
      "    type Error = $C::ConversionError;"
      "    fn try_from_val(env: &$C::Env, v: &$proto) -> std::result::Result<Self, Self::Error> {"
      "      ::core::result::Result::Ok($ctor)"
      "    }"
      "  }"
      "};",
      {
          {"C", crate_path},
          {"vis", toolkit::to_tokens(vis)},
          {"decl", std::move(decl)},
          {"T", ident},
          {"proto", std::move(proto)},
          {"ctor", std::move(ctor)},
      });
}

TokenStream derive_arbitrary_struct_common(const TokenStream& crate_path,
                                           const toolkit::Visibility& vis, const TokenTree& ident,
                                           const std::vector<toolkit::Field>& fields, bool tuple) {
  TokenTree proto = arbitrary_proto_name(ident);
  std::vector<TokenStream> protos = protos_of(crate_path, fields);
  TokenStream decl;
  TokenStream ctor;
  if (tuple) {
    std::vector<TokenStream> positions;
    positions.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Unsuffixed, because Rust takes only a bare integer as a tuple position: `v.0`, not
      // `v.0usize`.
      positions.push_back({toolkit::make_unsuffixed_int(i)});
    }
    // The comma sits inside the repetition, so two fields give `( A, B, )` and none gives `( )`.
    decl = quote("struct $proto ( $($p,)* );", {{"proto", proto}, {"p", std::move(protos)}});
    ctor = quote("$T ( $($C::IntoVal::into_val(&v.$i, env),)* )",
                 {{"T", ident}, {"C", crate_path}, {"i", std::move(positions)}});
  } else {
    std::vector<TokenStream> names;
    names.reserve(fields.size());
    // Every field must carry an identifier here; it is dereferenced without a test.
    for (const toolkit::Field& f : fields) names.push_back({*f.ident});
    // `names` is copied here because the constructor below repeats the same list and takes it
    // over.
    decl = quote("struct $proto { $($f: $p,)* }",
                 {{"proto", proto}, {"f", names}, {"p", std::move(protos)}});
    // A field `a` gives `a: $C::IntoVal::into_val(&v.a, env),` with the crate path filled in; the
    // target type is inferred from the user type's own field.
    ctor = quote("$T { $($f: $C::IntoVal::into_val(&v.$f, env),)* }",
                 {{"T", ident}, {"C", crate_path}, {"f", std::move(names)}});
  }
  return quote_arbitrary(crate_path, vis, ident, std::move(proto), std::move(decl),
                         std::move(ctor));
}

TokenStream derive_arbitrary_struct(const TokenStream& crate_path, const toolkit::Visibility& vis,
                                    const TokenTree& ident,
                                    const std::vector<toolkit::Field>& fields) {
  return derive_arbitrary_struct_common(crate_path, vis, ident, fields, false);
}

TokenStream derive_arbitrary_struct_tuple(const TokenStream& crate_path,
                                          const toolkit::Visibility& vis, const TokenTree& ident,
                                          const std::vector<toolkit::Field>& fields) {
  return derive_arbitrary_struct_common(crate_path, vis, ident, fields, true);
}

TokenStream derive_arbitrary_enum(const TokenStream& crate_path, const toolkit::Visibility& vis,
                                  const TokenTree& ident,
                                  const std::vector<toolkit::Variant>& variants) {
  TokenTree proto = arbitrary_proto_name(ident);
  std::vector<TokenStream> decl_variants;
  std::vector<TokenStream> arms;
  decl_variants.reserve(variants.size());
  arms.reserve(variants.size());
  for (const toolkit::Variant& v : variants) {
    const TokenTree& name = *v.ident;
    // A unit variant takes no parentheses in the declaration, the pattern or the constructor, so
    // `A` yields just `$proto::A => $T::A`.
    if (v.fields.fields.empty()) {
      decl_variants.push_back({name});
      arms.push_back(quote("$proto::$V => $T::$V", {{"proto", proto}, {"V", name}, {"T", ident}}));
      continue;
    }
    std::vector<TokenStream> bindings;
    bindings.reserve(v.fields.fields.size());
    for (std::size_t k = 0; k < v.fields.fields.size(); ++k) {
      // Tuple fields have no names, so the pattern binds them by index as `field_0`, `field_1` and
      // so on.
      bindings.push_back({toolkit::make_ident("field_" + std::to_string(k))});
    }
    decl_variants.push_back(
        quote("$V( $($p,)* )", {{"V", name}, {"p", protos_of(crate_path, v.fields.fields)}}));
    // `v` is a reference, so matching it binds each field by reference; that is why no `&` is
    // written here, unlike in the struct forms.
    arms.push_back(quote("$proto::$V($($b,)*) => $T::$V($($C::IntoVal::into_val($b, env),)*)",
                         {{"proto", proto},
                          {"V", name},
                          {"T", ident},
                          {"C", crate_path},
                          {"b", std::move(bindings)}}));
  }
  TokenStream decl =
      quote("enum $proto { $($v,)* }", {{"proto", proto}, {"v", std::move(decl_variants)}});
  // Arms carry no comma of their own; the repetition adds it. Declaration and arms grow in the
  // same loop, which keeps the match exhaustive.
  TokenStream ctor = quote("match v { $($arm,)* }", {{"arm", std::move(arms)}});
  return quote_arbitrary(crate_path, vis, ident, std::move(proto), std::move(decl),
                         std::move(ctor));
}

TokenStream derive_arbitrary_enum_int(const TokenStream& crate_path, const toolkit::Visibility& vis,
                                      const TokenTree& ident,
                                      const std::vector<toolkit::Variant>& variants) {
  TokenTree proto = arbitrary_proto_name(ident);
  std::vector<TokenStream> names;
  names.reserve(variants.size());
  for (const toolkit::Variant& v : variants) names.push_back({*v.ident});
  TokenStream decl = quote("enum $proto { $($V,)* }", {{"proto", proto}, {"V", names}});
  // Only `V` is a list; `proto` and `T` repeat unchanged in each arm. Variants `Low = 1, High = 4`
  // give two arms that map by name, so the user type keeps its own numbers.
  TokenStream ctor = quote("match v { $($proto::$V => $T::$V,)* }",
                           {{"proto", proto}, {"V", std::move(names)}, {"T", ident}});
  return quote_arbitrary(crate_path, vis, ident, std::move(proto), std::move(decl),
                         std::move(ctor));
}

}  // namespace quorvan::macros
