//! The counter contract as another contract's author sees it: only its compiled module, built by
//! `tests/wasm/counter.sh` into `wasm/` beside this crate's manifest. `contractimport!` reads the
//! module's spec and writes the counter's types, a trait `Contract` of its functions and a
//! `Client` that calls them.

/// The import by file name alone.
pub mod imported {
    quorvan_sdk::contractimport!(file = "wasm/counter.wasm");
}

/// The same import pinned by the module's SHA-256 digest, which the script that built the module
/// wrote into `wasm/pinned.rs` beside it. Both imports make the compiler record the module as an
/// input of this crate, so a new module rebuilds it.
pub mod pinned {
    include!(concat!(env!("CARGO_MANIFEST_DIR"), "/wasm/pinned.rs"));
}

#[cfg(test)]
mod test;
