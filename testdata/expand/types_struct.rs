// Structs with named fields under `#[contracttype]`.
use quorvan_sdk::contracttype;

/// Exported: declared plain `pub`. Fields declared b, a, Z; keyed Z, a, b.
#[contracttype]
#[derive(Clone, Debug)]
pub struct Point {
    /// The second.
    pub b: i64,
    pub a: u32,
    pub Z: Option<Vec<Point>>,
}

/// Empty braces, with a lib.
#[contracttype(lib = "shapes")]
pub struct Empty {}

// Not exported: restricted or no visibility, or `export = false`.
#[contracttype]
pub(crate) struct Inner {
    x: u32,
}

#[contracttype]
struct Private {
    x: u32,
}

#[contracttype(export = false)]
pub struct Hidden {
    x: u32,
}

// Exported by `export` whatever the visibility; the crate path as a string or a path.
#[contracttype(export = true, crate_path = "crate::sdk")]
struct Forced {
    r#type: u32,
}

#[contracttype(export, crate_path = ::other::sdk)]
pub(super) struct Generic<T: Clone> where T: Copy {
    value: u32,
}
