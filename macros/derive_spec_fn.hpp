// The spec entry of one contract function, and the rules on its parameter
// list that the wrappers and client methods share.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// How a contract function takes its environment: the first parameter is the
// environment when it is typed (no receiver) and its type, after at most one
// outer `&` or `&mut`, is a path whose last segment is `Env`.
enum class EnvParam { None, Value, Ref, RefMut };
EnvParam env_param(const std::vector<toolkit::FnArg>& inputs);

// The parameters that the spec, the wrappers and the client see: all of
// `inputs` after the environment parameter.
inline std::size_t first_spec_param(EnvParam env) { return env == EnvParam::None ? 0 : 1; }

// Whether the spec parameter at `spec_index` (from 0, the environment left
// out) of the function `fn_name` may be a `Hash<N>`: only the first one of
// `__check_auth`.
bool param_admits_hash(const toolkit::TokenTree& fn_name, std::size_t spec_index);

// The errors of `map_type` for `type`, if any: the check that the wrappers
// make without needing the spec type itself.
toolkit::Errors spec_type_errors(const toolkit::Type& type, bool allow_hash);

// The spec entry of one function as a hidden static placed in the
// "contractspecv0" section (when `export_`) and a constant function
// `spec_xdr_{name}` on `target` returning the same bytes; or every problem
// with the function's parameters, result and name. Panics when the entry
// does not encode or a generated name is no identifier (a raw function name).
toolkit::Result<toolkit::TokenStream> derive_fn_spec(const toolkit::TokenStream& target,
                                                     const toolkit::TokenTree& ident,
                                                     const std::vector<toolkit::Attribute>& attrs,
                                                     const std::vector<toolkit::FnArg>& inputs,
                                                     const std::optional<toolkit::Type>& output,
                                                     bool export_);

}  // namespace quorvan::macros
