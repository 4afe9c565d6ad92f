// quorvan-expand: --rustc 1.63
// For compilers without a constant `BTreeMap::new` (before 1.66) the registry
// holds an `Option` of the map, filled on first use.
#[contract]
pub struct Counter;
