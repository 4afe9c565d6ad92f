//! The counter contract as another contract's author sees it: only its compiled module, built by
//! `tests/wasm/counter.sh` into `wasm/` beside this crate's manifest. `contractimport!` reads the
//! module's spec and writes the counter's types, a trait `Contract` of its functions and a
//! `Client` that calls them.

/// The import by file name alone.
pub mod imported {
    quorvan_sdk::contractimport!(file = "wasm/counter.wasm");
}

/// The same import pinned by the module's SHA-256 digest, which the script that built the module
/// wrote into `wasm/pinned.rs` beside it. Cargo does not know that the imports read the module,
/// but it does track that included file, so a new module rebuilds this crate.
pub mod pinned {
    include!(concat!(env!("CARGO_MANIFEST_DIR"), "/wasm/pinned.rs"));
}

#[cfg(test)]
mod test;
