/*
 * Reads the `key = value` arguments of each macro into that macro's record. All the readers take
 * the same path: they declare empty optionals, list the accepted keys with the optional each one
 * fills, let `read_fields` split and read the tokens, and build the record only if no error came
 * back. That order matters, because required values are dereferenced without a further check and
 * rely on a missing key having been reported. Defaults are applied last, while the record is
 * built.
 */
#include "macros/args.hpp"

#include <utility>

#include "toolkit/lexer.hpp"
#include "toolkit/parser.hpp"

namespace quorvan::macros {

using toolkit::ArgField;
using toolkit::ArgItem;
using toolkit::Errors;
using toolkit::Result;
using toolkit::TokenStream;

namespace {

// A field whose reader `read` stores its value in `slot`.
template <class T, class Read>
ArgField field(std::string_view key, bool required, std::optional<T>& slot, Read read) {
  // The optional is captured by reference, so it must outlive the `ArgField`. The readers below
  // ensure this by keeping the optionals as locals and the field list as a temporary of the
  // `read_fields` call. The slot is written only on success, so a value that fails to read leaves
  // it as it was.
  return ArgField{key, required, [&slot, read](const ArgItem& item) -> Errors {
                    auto r = read(item);
                    if (!r) return std::move(r.errors());
                    slot = std::move(*r);
                    return {};
                  }};
}

// Splits `args` and reads the items against `fields`; the errors of either
// step, or none.
Errors read_fields(const TokenStream& args, const std::vector<ArgField>& fields) {
  auto items = toolkit::split_attr_args(args);
  // A list that cannot be split yields no items to check, so its errors are returned alone and
  // missing keys are not reported on top.
  if (!items) return std::move(items.errors());
  return toolkit::read_attr_args(*items, fields);
}

toolkit::Path crate_path_or_default(std::optional<toolkit::Path>& p) {
  // The path is moved out of the slot, which must not be read afterwards. The default is lexed and
  // parsed only when the key was absent.
  return p ? std::move(*p) : default_crate_path();
}

}  // namespace

toolkit::Path default_crate_path() {
  auto tokens = toolkit::lex("quorvan_sdk");
  // The text is a constant, so a failure here cannot come from the user's arguments and is not
  // reported as one of their errors. The dereferences after both checks rely on `panic` not
  // returning.
  if (!tokens) toolkit::panic("default crate path does not lex");
  auto path = toolkit::parse_path(*tokens);
  if (!path) toolkit::panic("default crate path does not parse");
  return std::move(*path);
}

Result<ContractSpecArgs> read_contract_spec_args(const TokenStream& args) {
  std::optional<toolkit::Type> name;
  // The trailing underscore is needed because `export` is a C++ keyword.
  std::optional<bool> export_;
  Errors errors = read_fields(args, {field("name", true, name, toolkit::read_type_arg),
                                     field("export", false, export_, toolkit::read_bool_arg)});
  if (!errors.empty()) return errors;
  // `export_` is passed on as an optional so that absence stays distinct from an explicit `export
  // = false`.
  return ContractSpecArgs{std::move(*name), export_};
}

Result<ContractArgs> read_contract_args(const TokenStream& args) {
  std::optional<toolkit::Path> crate_path;
  // The only key is optional, so empty arguments succeed and give the default path.
  Errors errors = read_fields(args, {field("crate_path", false, crate_path, toolkit::read_path_arg)});
  if (!errors.empty()) return errors;
  return ContractArgs{crate_path_or_default(crate_path)};
}

Result<ContractImplArgs> read_contract_impl_args(const TokenStream& args) {
  std::optional<toolkit::Path> crate_path;
  Errors errors = read_fields(args, {field("crate_path", false, crate_path, toolkit::read_path_arg)});
  if (!errors.empty()) return errors;
  return ContractImplArgs{crate_path_or_default(crate_path)};
}

Result<MetadataArgs> read_metadata_args(const TokenStream& args) {
  std::optional<std::string> key, val;
  // Both keys are required: `key = "a"` alone ends in an error about `val`, never in a record with
  // an empty value.
  Errors errors = read_fields(args, {field("key", true, key, toolkit::read_string_arg),
                                     field("val", true, val, toolkit::read_string_arg)});
  if (!errors.empty()) return errors;
  return MetadataArgs{std::move(*key), std::move(*val)};
}

Result<ContractTypeArgs> read_contract_type_args(const TokenStream& args) {
  std::optional<toolkit::Path> crate_path;
  std::optional<std::string> lib;
  std::optional<bool> export_;
  Errors errors =
      read_fields(args, {field("crate_path", false, crate_path, toolkit::read_path_arg),
                         field("lib", false, lib, toolkit::read_string_arg),
                         field("export", false, export_, toolkit::read_bool_arg)});
  if (!errors.empty()) return errors;
  // `lib` is not defaulted, so the caller can tell an omitted key from an empty string.
  return ContractTypeArgs{crate_path_or_default(crate_path), std::move(lib), export_};
}

Result<ContractFileArgs> read_contract_file_args(const TokenStream& args) {
  std::optional<std::string> file;
  // The digest is read together with its span, while `file` keeps only its text.
  std::optional<toolkit::Spanned<std::string>> sha256;
  Errors errors =
      read_fields(args, {field("file", true, file, toolkit::read_string_arg),
                         field("sha256", true, sha256, toolkit::read_spanned_string_arg)});
  if (!errors.empty()) return errors;
  return ContractFileArgs{std::move(*file), std::move(*sha256)};
}

Result<ContractClientArgs> read_contract_client_args(const TokenStream& args) {
  std::optional<toolkit::Path> crate_path;
  std::optional<std::string> name;
  std::optional<bool> impl_only;
  Errors errors =
      read_fields(args, {field("crate_path", false, crate_path, toolkit::read_path_arg),
                         field("name", true, name, toolkit::read_string_arg),
                         field("impl_only", false, impl_only, toolkit::read_bool_arg)});
  if (!errors.empty()) return errors;
  // Unlike the `export` flags, `impl_only` is settled here: leaving it out means the same as
  // `impl_only = false`.
  return ContractClientArgs{crate_path_or_default(crate_path), std::move(*name),
                            impl_only.value_or(false)};
}

Result<ContractImportArgs> read_contract_import_args(const TokenStream& args) {
  std::optional<std::string> file;
  std::optional<toolkit::Spanned<std::string>> sha256;
  Errors errors =
      read_fields(args, {field("file", true, file, toolkit::read_string_arg),
                         field("sha256", false, sha256, toolkit::read_spanned_string_arg)});
  if (!errors.empty()) return errors;
  toolkit::Spanned<std::optional<std::string>> digest;
  // The optional moves from around the spanned string to inside it, so the record has a span
  // whether or not a digest was given. When the key is absent, `digest` stays default-constructed
  // and its value is empty.
  if (sha256) digest = {std::move(sha256->value), sha256->start, sha256->end};
  return ContractImportArgs{std::move(*file), std::move(digest)};
}

}  // namespace quorvan::macros
