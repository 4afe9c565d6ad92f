/*
 * Describes one contract function as a spec entry and wraps the encoded bytes in Rust items.
 * `derive_fn_spec` maps the parameters after the environment and the result to spec types, encodes
 * the entry as XDR and quotes a static together with the const function that yields its bytes. The
 * small helpers settle what counts as the environment, where a hash may stand and which types can
 * be described; the wrapper code relies on them too, so both read a signature alike.
 */
#include "macros/derive_spec_fn.hpp"

#include <string>
#include <utility>

#include "macros/doc.hpp"
#include "macros/fn_attrs.hpp"
#include "macros/map_type.hpp"
#include "toolkit/ident.hpp"
#include "toolkit/parser.hpp"
#include "toolkit/quote.hpp"
#include "toolkit/unicode.hpp"
#include "xdr/spec.hpp"

namespace quorvan::macros {

using toolkit::FnArg;
using toolkit::FnArgKind;
using toolkit::TokenStream;
using toolkit::TokenTree;

namespace {

constexpr xdr::Limits kSpecLimits{500, 16777216};
// The environment does not count: a function may take it and ten more parameters.
constexpr std::size_t kMaxParams = 10;

toolkit::CompileError at_param(const FnArg& arg, std::string message) {
  return toolkit::error_over(arg.first(), arg.last(), std::move(message));
}

}  // namespace

// Looks at the first input only and goes by the last path segment, through at most one reference.
// `Env`, `quorvan_sdk::Env` and `&mut Env` are recognized; `&&Env`, a receiver or an `Env` in
// second place give `None`.
EnvParam env_param(const std::vector<FnArg>& inputs) {
  if (inputs.empty() || inputs.front().kind != FnArgKind::Typed) return EnvParam::None;
  const toolkit::Type* ty = &inputs.front().ty;
  EnvParam form = EnvParam::Value;
  if (ty->kind == toolkit::TypeKind::Reference) {
    form = ty->is_mut ? EnvParam::RefMut : EnvParam::Ref;
    ty = &ty->elem();
  }
  if (ty->kind != toolkit::TypeKind::Path || ty->path.segments.empty()) return EnvParam::None;
  return ty->path.segments.back().ident->text == "Env" ? form : EnvParam::None;
}

// `spec_index` counts from the first parameter after the environment, so in `__check_auth(env:
// Env, h: Hash<32>)` the hash has index 0 and is admitted.
bool param_admits_hash(const TokenTree& fn_name, std::size_t spec_index) {
  return spec_index == 0 && fn_name.text == "__check_auth";
}

// Maps the type for its errors alone and drops the mapped result; an empty list means that the
// spec can describe the type.
toolkit::Errors spec_type_errors(const toolkit::Type& type, bool allow_hash) {
  auto mapped = map_type(type, allow_hash);
  return mapped ? toolkit::Errors{} : std::move(mapped.errors());
}

toolkit::Result<TokenStream> derive_fn_spec(const TokenStream& target, const TokenTree& ident,
                                            const std::vector<toolkit::Attribute>& attrs,
                                            const std::vector<FnArg>& inputs,
                                            const std::optional<toolkit::Type>& output,
                                            bool export_) {
  toolkit::Errors errors;
  const std::size_t first = first_spec_param(env_param(inputs));

  std::vector<xdr::ScSpecFunctionInputV0> spec_inputs;
  for (std::size_t i = first; i < inputs.size(); ++i) {
    const FnArg& arg = inputs[i];
    // Added before any check, so a refused parameter keeps a default entry and still counts
    // towards the limit of ten.
    spec_inputs.emplace_back();
    if (arg.kind == FnArgKind::Receiver) {
      errors.push_back(at_param(arg, "self argument not supported"));
      continue;
    }
    std::string name;
    if (arg.pat.kind == toolkit::PatKind::Ident) {
      name = arg.pat.ident->text;
    } else {
      // Goes on with an empty name so that the type is checked as well: `(a, b): &u32` reports
      // both the pattern and the type.
      errors.push_back(at_param(arg, "argument not supported"));
    }
    auto type = map_type(arg.ty, param_admits_hash(ident, i - first));
    if (!type) {
      errors.insert(errors.end(), type.errors().begin(), type.errors().end());
      continue;
    }
    auto bounded = xdr::StringM<30>::try_from(std::string_view(name));
    if (!bounded) {
      errors.push_back(at_param(arg, "argument name too long, max length 30 characters"));
    }
    spec_inputs.back() = {{}, bounded ? std::move(*bounded) : xdr::StringM<30>{}, std::move(*type)};
  }

  std::vector<xdr::ScSpecTypeDef> outputs;
  if (output) {
    // A result may be a hash whatever the function is called, unlike a parameter.
    auto type = map_type(*output, true);
    if (type) {
      outputs.push_back(std::move(*type));
    } else {
      errors.insert(errors.end(), type.errors().begin(), type.errors().end());
    }
  }

  auto name = xdr::ScSymbol::try_from(ident.text);
  if (!name) {
    errors.push_back(toolkit::error_at(
        ident.span, "contract function name is too long: " + std::to_string(ident.text.size()) +
                        ", max is 32"));
  }
  auto bounded_inputs =
      xdr::VecM<xdr::ScSpecFunctionInputV0, kMaxParams>::try_from(std::move(spec_inputs));
  if (!bounded_inputs) {
    // More than ten spec inputs mean at least eleven inputs, so this index exists.
    errors.push_back(at_param(
        inputs[kMaxParams], "contract function has too many parameters, max count 10 parameters"));
  }
  // The entry is encoded even when there are errors (with the placeholders): a failure of the
  // encoder stops the expansion first.
  xdr::ScSpecEntry entry{
      xdr::ScSpecFunctionV0{docs_from_attrs(attrs), name ? std::move(*name) : xdr::ScSymbol{},
                            bounded_inputs ? std::move(*bounded_inputs)
                                           : xdr::VecM<xdr::ScSpecFunctionInputV0, kMaxParams>{},
                            *xdr::VecM<xdr::ScSpecTypeDef, 1>::try_from(std::move(outputs))}};
  // `outputs` holds no element or one, which is why its conversion to a list of at most one is
  // dereferenced above without a check.
  auto bytes = xdr::to_xdr(entry, kSpecLimits);
  if (!bytes) {
    toolkit::panic("called `Result::unwrap()` on an `Err` value: " +
                   xdr::debug_string(bytes.error()));
  }
  if (!errors.empty()) return errors;

  // For `increment` the static is `__SPEC_XDR_FN_INCREMENT` and the function `spec_xdr_increment`.
  TokenTree static_name =
      toolkit::ident_from_text("__SPEC_XDR_FN_" + toolkit::to_upper(ident.text));
  TokenTree spec_fn = toolkit::ident_from_text("spec_xdr_" + ident.text);
  TokenStream len = {toolkit::make_suffixed_int(bytes->size(), "usize")};
  // A view into `bytes`, which has to live until the literal is made from it below.
  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  TokenStream own_attrs = fn_attrs_for(attrs, FnAttrTarget::SpecEntry);
  // Stays empty without `export_`, and the static then gets no link section on wasm.
  TokenStream link_section;
  if (export_) {
    link_section =
        toolkit::quote(R"(#[cfg_attr(target_family = "wasm", link_section = "contractspecv0")])");
  }
  // The byte string literal is a reference to an array, and `*` copies the array out. Its length
  // must equal `$n` or the generated code does not compile, so both are taken from `bytes`. The
  // same attributes go on the static and the function, because the static calls the function and
  // cannot stand without it.
  return toolkit::quote(
      "#[doc(hidden)]"
      " #[allow(non_snake_case)]"
      " #[allow(non_upper_case_globals)]"
      " $attrs"
      " $link_section"
      " pub static $static: [u8; $n] = $T::$spec_fn();"
      " impl $T {"
      "   #[allow(non_snake_case)]"
      "   #[allow(missing_docs)]"
      "   $attrs"
      "   pub const fn $spec_fn() -> [u8; $n] { *$bytes }"
      " }",
      {
          {"attrs", own_attrs},
          {"link_section", link_section},
          {"static", static_name},
          {"n", len},
          {"T", target},
          {"spec_fn", spec_fn},
          {"bytes", toolkit::make_byte_str_literal(data)},
      });
}

}  // namespace quorvan::macros
