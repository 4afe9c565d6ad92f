//! Writes the large item that the benchmark macros take: an impl block of
//! many methods (about 120,000 tokens). Only when QUORVAN_BENCH_RUN is set
//! (run.sh sets it); otherwise, as under `cargo test`, nothing is timed.

use std::fmt::Write;

fn main() {
    println!("cargo:rerun-if-env-changed=QUORVAN_BENCH_RUN");
    let dir = std::env::var("OUT_DIR").unwrap();
    if std::env::var_os("QUORVAN_BENCH_RUN").is_none() {
        std::fs::write(format!("{}/bench_item.rs", dir), "").unwrap();
        return;
    }
    let mut body = String::new();
    for i in 0..1500 {
        writeln!(
            body,
            "pub fn method_{i}(&self, env: &Env, amount: i128, to: Address) -> Result<Vec<u32>, Error> {{ \
             let x = self.value.checked_add(amount * {i}).ok_or(Error::Overflow)?; \
             env.storage().set(&to, &x); Ok(vec![1, 2, \"s\".len() as u32]) }}"
        )
        .unwrap();
    }
    let item = format!("impl Contract {{\n{}}}\n", body);
    let mut out = String::new();
    for m in ["breakdown", "rust_rebuild", "bridge_rebuild", "bridge_splice", "rust_rebuild"] {
        writeln!(out, "quorvan_bridge_bench_macros::{}! {{ {} }}", m, item).unwrap();
    }
    std::fs::write(format!("{}/bench_item.rs", dir), out).unwrap();
}
