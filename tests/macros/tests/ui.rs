//! Compile-fail cases: every `tests/ui/*.rs` must fail to compile with the
//! messages in its `.stderr`. The texts belong to one compiler version (the
//! current stable toolchain); other toolchains set `TRYBUILD_SKIP` to skip
//! them.

#[test]
fn ui() {
    if std::env::var_os("TRYBUILD_SKIP").is_some() {
        eprintln!("compile-fail cases skipped (TRYBUILD_SKIP is set)");
        return;
    }
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
