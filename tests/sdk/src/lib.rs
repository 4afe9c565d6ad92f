//! A small in-memory stand-in for the contract SDK that generated code names.

pub use quorvan_sdk_macros::*;

/// Tag of a small symbol held inline in a value.
pub const SYMBOL_SMALL_TAG: u64 = 14;

/// A symbol: a short name of `_`, digits and ASCII letters.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Symbol(u64);

impl Symbol {
    /// The small-symbol value of `s` (at most 9 valid characters), computed at compile time.
    pub const fn short(s: &str) -> Symbol {
        let b = s.as_bytes();
        if b.len() > 9 {
            panic!("short symbol longer than 9 characters");
        }
        let mut v: u64 = 0;
        let mut i = 0;
        while i < b.len() {
            let c = b[i];
            let code = match c {
                b'_' => 1,
                b'0'..=b'9' => 2 + (c - b'0') as u64,
                b'A'..=b'Z' => 12 + (c - b'A') as u64,
                b'a'..=b'z' => 38 + (c - b'a') as u64,
                _ => panic!("invalid character in symbol"),
            };
            v = (v << 6) | code;
            i += 1;
        }
        Symbol((v << 8) | SYMBOL_SMALL_TAG)
    }

    /// The raw 64-bit value.
    pub const fn to_raw(self) -> u64 {
        self.0
    }
}
