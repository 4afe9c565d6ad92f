//! Programs that use the macros for real: the run tests in `tests/*.rs`
//! compile against the SDK test double and run; the compile-fail cases in
//! `tests/ui/` run under the `ui` feature.
