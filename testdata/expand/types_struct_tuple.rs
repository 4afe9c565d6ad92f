// Structs with positional fields under `#[contracttype]`.
use quorvan_sdk::contracttype;

/// Exported, fields named "0", "1" and "2" in the spec.
#[contracttype]
#[derive(Clone)]
pub struct Triple(/// First.
    pub u32, pub Point, pub quorvan_sdk::Address);

/// Empty parentheses.
#[contracttype(lib = "shapes")]
pub struct Unit();

#[contracttype]
pub(crate) struct Hidden(u32);

#[contracttype(export = "false", crate_path = my::sdk)]
pub struct Renamed(Vec<u32>);
