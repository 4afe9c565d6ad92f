// Prints token trees as source text with one canonical spacing.
#pragma once

#include <string>

#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// Canonical one-line form: tokens separated by one blank, none after a joint
// punct; a group prints its delimiters around its content with no blank
// inside: `a::b(x , y) {}`. Re-lexing the result gives back the same trees.
// None-delimited groups print their content only.
std::string print(const TokenStream& tokens);
std::string print(const TokenTree& token);

// The same text laid out on lines for people (the expand tool, golden
// files): a line break after `;` and around brace groups, four blanks of
// indentation per level, no blank before `,`, `;` and the `:` of `name: Type`,
// none in `name!` and `#!`, and none after a unary `*`, `&`, `!` or `-`
// (`*b"..."`, `&self`). Only the expand tool's output is laid out so: the
// core's texts use `print`. Re-lexing gives back the same trees, but for the
// spacing of a `#` written alone before `!` (as in an inner doc comment),
// which comes back joint.
std::string print_pretty(const TokenStream& tokens);

}  // namespace quorvan::toolkit
