//! Writes 100 contract types, 20 of each shape (named-field struct, tuple
//! struct, union enum, integer enum, error enum), eight fields or cases each,
//! for `expand_share!`. Only when QUORVAN_BENCH_RUN is set (run.sh sets it).

use std::fmt::Write;

const FIELD_TYPES: [&str; 8] =
    ["u32", "i64", "Address", "Vec<u32>", "Map<Symbol, i128>", "Option<u64>", "bool", "BytesN<32>"];

fn main() {
    println!("cargo:rerun-if-env-changed=QUORVAN_BENCH_RUN");
    let dir = std::env::var("OUT_DIR").unwrap();
    if std::env::var_os("QUORVAN_BENCH_RUN").is_none() {
        std::fs::write(format!("{}/bench_types.rs", dir), "").unwrap();
        return;
    }
    let mut items = String::new();
    for i in 0..20 {
        writeln!(items, "/// A record.\n#[contracttype] pub struct Record{i} {{").unwrap();
        for (f, ty) in FIELD_TYPES.iter().enumerate() {
            writeln!(items, "    /// Field {f}.\n    pub field_{f}: {ty},").unwrap();
        }
        writeln!(items, "}}").unwrap();

        writeln!(items, "#[contracttype] pub struct Tuple{i}({});", FIELD_TYPES.join(", ")).unwrap();

        writeln!(items, "#[contracttype] pub enum Choice{i} {{").unwrap();
        for (c, ty) in FIELD_TYPES.iter().enumerate() {
            if c % 2 == 0 {
                writeln!(items, "    Unit{c},").unwrap();
            } else {
                writeln!(items, "    Holds{c}({ty}, u32),").unwrap();
            }
        }
        writeln!(items, "}}").unwrap();

        writeln!(items, "#[contracttype] pub enum Level{i} {{").unwrap();
        for c in 0..8 {
            writeln!(items, "    Level{c} = {},", c * 3 + 1).unwrap();
        }
        writeln!(items, "}}").unwrap();

        writeln!(items, "#[contracterror] pub enum Fault{i} {{").unwrap();
        for c in 0..8 {
            writeln!(items, "    Fault{c} = {},", c + 1).unwrap();
        }
        writeln!(items, "}}").unwrap();
    }
    let out = format!("quorvan_bridge_bench_macros::expand_share! {{\n{}}}\n", items);
    std::fs::write(format!("{}/bench_types.rs", dir), out).unwrap();
}
