//! Writes the large item that the benchmark macros take: an impl block of
//! many methods (about 60,000 tokens).

use std::fmt::Write;

fn main() {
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
    let dir = std::env::var("OUT_DIR").unwrap();
    std::fs::write(format!("{}/bench_item.rs", dir), out).unwrap();
}
