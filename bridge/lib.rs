//! Procedural macros of the Quorvan contract SDK.
//!
//! Every macro's logic lives in the C++ core, linked into this library by the
//! build script. Each macro below hands its token streams to the core over a
//! C entry and turns the answer back into tokens: spans stay on this side
//! (the core sees ids), input trees that come back unchanged are re-emitted
//! as the compiler's own objects, and a panic of the core is raised here with
//! its message.

extern crate proc_macro;

mod wire;

use proc_macro::TokenStream;

extern "C" {
    fn quorvan_macros_expand(request: *const u8, len: usize, response_len: *mut usize) -> *mut u8;
    fn quorvan_macros_free(response: *mut u8);
}

/// Runs the macro at `index` of the table over `args` and `item`.
fn expand(index: u8, args: TokenStream, item: TokenStream) -> TokenStream {
    let manifest_dir = std::env::var_os("CARGO_MANIFEST_DIR");
    let manifest_bytes = manifest_dir.as_ref().map(|d| os_bytes(d));
    let (request, inputs) = wire::encode_request(index, manifest_bytes.as_deref(), args, item);

    let mut len = 0usize;
    // SAFETY: the entry reads `request.len()` bytes of `request` and writes
    // `len`; it never unwinds. The buffer it returns is ours to free.
    let ptr = unsafe { quorvan_macros_expand(request.as_ptr(), request.len(), &mut len) };
    drop(request);
    if ptr.is_null() {
        panic!("the macro core ran out of memory");
    }
    let decoded = {
        // SAFETY: `ptr` points at `len` bytes written by the entry, valid
        // until freed below.
        let bytes = unsafe { std::slice::from_raw_parts(ptr, len) };
        wire::decode_response(bytes, &inputs)
    };
    // SAFETY: `ptr` came from the entry and is freed once.
    unsafe { quorvan_macros_free(ptr) };
    match decoded {
        Ok(wire::Response::Tokens(tokens)) => tokens,
        Ok(wire::Response::Panic(message)) => panic!("{}", message),
        Err(message) => panic!("{}", message),
    }
}

#[cfg(unix)]
fn os_bytes(s: &std::ffi::OsStr) -> Vec<u8> {
    use std::os::unix::ffi::OsStrExt;
    s.as_bytes().to_vec()
}

#[cfg(not(unix))]
fn os_bytes(s: &std::ffi::OsStr) -> Vec<u8> {
    s.to_string_lossy().into_owned().into_bytes()
}

/// `internal_symbol_short!("name")`: a small symbol, named through `crate`
/// (for code inside the SDK itself).
#[proc_macro]
pub fn internal_symbol_short(input: TokenStream) -> TokenStream {
    expand(0, TokenStream::new(), input)
}

/// `symbol_short!("name")`: a small symbol of at most nine characters
/// `a-zA-Z0-9_`, as a constant.
#[proc_macro]
pub fn symbol_short(input: TokenStream) -> TokenStream {
    expand(1, TokenStream::new(), input)
}

/// Publishes the spec entries of a trait's or impl block's functions.
#[proc_macro_attribute]
pub fn contractspecfn(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(2, args, item)
}

/// Marks the struct that a contract's functions are implemented on.
#[proc_macro_attribute]
pub fn contract(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(3, args, item)
}

/// Exports the functions of an impl block as contract functions.
#[proc_macro_attribute]
pub fn contractimpl(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(4, args, item)
}

/// Emits the metadata entries that every contract carries.
#[proc_macro]
pub fn contractmetabuiltin(input: TokenStream) -> TokenStream {
    expand(5, TokenStream::new(), input)
}

/// `contractmeta!(key = "...", val = "...")`: one metadata entry.
#[proc_macro]
pub fn contractmeta(input: TokenStream) -> TokenStream {
    expand(6, TokenStream::new(), input)
}

/// Derives the conversions and the spec entry of a contract type.
#[proc_macro_attribute]
pub fn contracttype(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(7, args, item)
}

/// Derives the conversions and the spec entry of a contract error enum.
#[proc_macro_attribute]
pub fn contracterror(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(8, args, item)
}

/// `contractfile!(file = "...", sha256 = "...")`: the bytes of a file.
#[proc_macro]
pub fn contractfile(input: TokenStream) -> TokenStream {
    expand(9, TokenStream::new(), input)
}

/// Generates a client type for calling a contract's functions.
#[proc_macro_attribute]
pub fn contractclient(args: TokenStream, item: TokenStream) -> TokenStream {
    expand(10, args, item)
}

/// `contractimport!(file = "...")`: types and a client from a compiled
/// contract's spec.
#[proc_macro]
pub fn contractimport(input: TokenStream) -> TokenStream {
    expand(11, TokenStream::new(), input)
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Sends raw request bytes through the C entry and decodes the answer
    /// (no input trees, so only answers that need no span can be read here:
    /// outside an expansion the compiler's span API is unavailable).
    fn call(request: &[u8]) -> Result<wire::Response, String> {
        let mut len = 0usize;
        let ptr = unsafe { quorvan_macros_expand(request.as_ptr(), request.len(), &mut len) };
        assert!(!ptr.is_null());
        let bytes = unsafe { std::slice::from_raw_parts(ptr, len) }.to_vec();
        unsafe { quorvan_macros_free(ptr) };
        wire::decode_response(&bytes, &wire::Inputs::empty())
    }

    fn panic_message(r: Result<wire::Response, String>) -> String {
        match r {
            Ok(wire::Response::Panic(m)) => m,
            Ok(wire::Response::Tokens(_)) => panic!("expected a panic, got tokens"),
            Err(e) => panic!("expected a panic, got a wire error: {}", e),
        }
    }

    #[test]
    fn core_failures_arrive_as_panics_with_their_message() {
        let cases: &[(&[u8], &str)] = &[
            (&[], "malformed macro wire data: unexpected end"),
            (&[7], "malformed macro wire data: unknown version"),
            (&[wire::WIRE_VERSION, 200, 0, 0, 0, 0, 0], "unknown macro index 200"),
            (&[wire::WIRE_VERSION, 1, 0, 0, 0, 0, 0, 0], "malformed macro wire data: trailing bytes"),
        ];
        for (request, message) in cases {
            assert_eq!(panic_message(call(request)), *message);
        }
    }

    #[test]
    fn malformed_responses_are_errors_not_crashes() {
        let inputs = wire::Inputs::empty();
        let cases: &[&[u8]] = &[&[], &[2], &[1], &[1, 5, b'a'], &[0], &[0, 1, 9, 1, 0], &[0, 1, 0xff], &[0, 0]];
        for bytes in cases {
            assert!(wire::decode_response(bytes, &inputs).is_err(), "{:?}", bytes);
        }
        let message = b"\x01\x09boom: `x`";
        match wire::decode_response(message, &inputs) {
            Ok(wire::Response::Panic(m)) => assert_eq!(m, "boom: `x`"),
            _ => panic!("panic response not read"),
        }
    }
}
