//! A small sample contract: what `scripts/demo.sh` expands and builds.

use quorvan_sdk::{contractmeta, symbol_short, Symbol};

contractmeta!(key = "description", val = "a counter that counts");

/// The storage key under which the count is kept.
pub const COUNTER: Symbol = symbol_short!("COUNTER");

#[cfg(test)]
mod test {
    use super::*;

    #[test]
    fn key_is_the_small_symbol() {
        assert_eq!(COUNTER, Symbol::short("COUNTER"));
    }
}
