// Resolving the file names that users give to `contractfile!` and
// `contractimport!`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvan::macros {

// `file` as a path: a relative one joined to the crate's directory (the raw
// value of CARGO_MANIFEST_DIR, one separator between them), any other one
// unchanged without looking at the variable. With a relative name, an unset
// variable panics with "CARGO_MANIFEST_DIR environment variable is required
// to be set: NotPresent" and one that is not UTF-8 with the same text and
// ": NotUnicode(\"...\")", the value in Rust's debug form.
std::string abs_from_rel_to_manifest(std::string_view file,
                                     const std::optional<std::string>& manifest_dir);

}  // namespace quorvan::macros
