// The C entry through which the bridge (and the expand tool) run one
// invocation. Request and response bytes are laid out as toolkit/wire.hpp
// describes.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Expands the request of `len` bytes at `request` and returns a new buffer of
// `*response_len` bytes holding the response (tokens or a panic message).
// Never throws. Returns null only when no memory is left for the response.
// The caller releases the buffer with `quorvan_macros_free`.
__attribute__((visibility("default"))) std::uint8_t* quorvan_macros_expand(
    const std::uint8_t* request, std::size_t len, std::size_t* response_len);

// As `quorvan_macros_expand`, for output that the Rust compiler 1.`rustc_minor`
// compiles instead of the one that built the library (tools and tests that
// check the forms generated for older compilers; UINT32_MAX: any current one).
__attribute__((visibility("default"))) std::uint8_t* quorvan_macros_expand_for_rustc(
    const std::uint8_t* request, std::size_t len, std::uint32_t rustc_minor,
    std::size_t* response_len);

// Releases a buffer returned by `quorvan_macros_expand` or
// `quorvan_macros_expand_for_rustc`.
__attribute__((visibility("default"))) void quorvan_macros_free(std::uint8_t* response);

}  // extern "C"
