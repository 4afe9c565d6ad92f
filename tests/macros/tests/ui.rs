//! Compile-fail cases: every `tests/ui/*.rs` must fail to compile with the
//! messages in its `.stderr`. The texts depend on the compiler's version, so
//! these run with the current stable toolchain only (feature `ui`).

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
