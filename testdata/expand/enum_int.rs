// Integer enums: each case is its discriminant, a u32. Exported (plain
// `pub`, or `export` given) and not exported (private, or `export = false`).

/// Levels of trust.
#[contracttype(lib = "levels")]
#[derive(Clone, Copy)]
pub enum Level {
    /// The lowest.
    Low = 1,
    High = 0x10,
    Top = 4_294_967_295,
}

#[contracttype(export = true, crate_path = "crate::sdk")]
enum Private {
    A = 7,
}

#[contracttype(export = false)]
pub enum Quiet {
    A = 0,
    B = 0,
}
