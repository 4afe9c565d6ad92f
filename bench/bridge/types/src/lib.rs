//! Expands the generated contract types (see build.rs) through the core,
//! timing where the expansion's time goes.

include!(concat!(env!("OUT_DIR"), "/bench_types.rs"));
