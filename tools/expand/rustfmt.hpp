// Formats Rust source text with `rustfmt` from PATH, run as a child process.
#pragma once

#include <optional>
#include <string>

namespace quorvan::expand_tool {

// `text` as `rustfmt --edition 2021` prints it from standard input, or
// nullopt when rustfmt is not on PATH, fails or prints nothing.
std::optional<std::string> rustfmt(const std::string& text);

}  // namespace quorvan::expand_tool
