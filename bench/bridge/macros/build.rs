//! Links the same core, with the same build script as the macro crate, plus
//! the benchmark's own C entry.

#[path = "../../../bridge/build.rs"]
mod core_build;

fn main() {
    let here = std::path::PathBuf::from(std::env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let root = here.join("../../..").canonicalize().unwrap();
    core_build::build_core(&root, &[here.join("roundtrip.cpp")], "quorvan_bench_core");
}
