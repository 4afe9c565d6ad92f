// The argument records of the macros that take `key = value` arguments, and
// their reading from the argument tokens (split the list, then read the
// record, every problem gathered before failing).
#pragma once

#include <optional>
#include <string>

#include "toolkit/attr_args.hpp"
#include "toolkit/error.hpp"
#include "toolkit/syntax.hpp"
#include "toolkit/token.hpp"

namespace quorvan::macros {

// The path by which generated code names the SDK crate when the user gives
// none: `quorvan_sdk`.
toolkit::Path default_crate_path();

// `contractspecfn`: the type whose functions are described, and whether
// the spec is exported (absent: the entry decides).
struct ContractSpecArgs {
  toolkit::Type name;
  std::optional<bool> export_;
};

// `contract`.
struct ContractArgs {
  toolkit::Path crate_path;
};

// `contractimpl`.
struct ContractImplArgs {
  toolkit::Path crate_path;
};

// `contractmeta`: one key and value pair to publish.
struct MetadataArgs {
  std::string key;
  std::string val;
};

// `contracttype` and `contracterror`.
struct ContractTypeArgs {
  toolkit::Path crate_path;
  std::optional<std::string> lib;
  // Absent: the entry decides from the item's visibility.
  std::optional<bool> export_;
};

// `contractfile`: the file to embed and its expected SHA-256 digest, with
// the digest's span for errors about it.
struct ContractFileArgs {
  std::string file;
  toolkit::Spanned<std::string> sha256;
};

// `contractclient`.
struct ContractClientArgs {
  toolkit::Path crate_path;
  std::string name;
  bool impl_only = false;
};

// `contractimport`: the module to import and, optionally, its digest (when
// absent its span is the call site).
struct ContractImportArgs {
  std::string file;
  toolkit::Spanned<std::optional<std::string>> sha256;
};

// Each reads its record from the argument tokens (the attribute's arguments,
// or the whole input of a function-like macro). On failure: the one error of
// a malformed list, or every problem found in the items, in order, then the
// missing keys; the entry then emits `to_compile_errors` of them and nothing
// else (the item is not parsed).
toolkit::Result<ContractSpecArgs> read_contract_spec_args(const toolkit::TokenStream& args);
toolkit::Result<ContractArgs> read_contract_args(const toolkit::TokenStream& args);
toolkit::Result<ContractImplArgs> read_contract_impl_args(const toolkit::TokenStream& args);
toolkit::Result<MetadataArgs> read_metadata_args(const toolkit::TokenStream& args);
toolkit::Result<ContractTypeArgs> read_contract_type_args(const toolkit::TokenStream& args);
toolkit::Result<ContractFileArgs> read_contract_file_args(const toolkit::TokenStream& args);
toolkit::Result<ContractClientArgs> read_contract_client_args(const toolkit::TokenStream& args);
toolkit::Result<ContractImportArgs> read_contract_import_args(const toolkit::TokenStream& args);

}  // namespace quorvan::macros
