// Union enums: cases travel as a vector whose first element is the case
// name. Exported (plain `pub`) with docs and a lib; not exported (restricted
// visibility, or `export = false`) with the crate path written both ways.

/// A choice of values.
#[contracttype(lib = "shapes")]
#[derive(Clone, Debug)]
pub enum Choice {
    /// Nothing at all.
    Nothing,
    One(u32),
    Two(Point, Vec<Option<i64>>),
    r#Raw,
}

#[contracttype(crate_path = "crate::sdk")]
pub(crate) enum Inner {
    A,
    B(Map<Symbol, Choice>),
}

#[contracttype(crate_path = ::other::sdk, export = false)]
pub enum Quiet {
    Only(u32),
}
