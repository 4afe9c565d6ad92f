// `#[contract]` errors: the item is dropped for argument and parse errors.

// Only a struct is a contract type.
#[contract]
pub enum NotAStruct {
    A,
}

// An unknown key with a suggestion; a bare literal.
#[contract(crate = quorvan_sdk)]
pub struct Misspelt;

#[contract("quorvan_sdk")]
pub struct BareLiteral;

#[contract(crate_path = "not a path")]
pub struct BadPath;

// A raw identifier makes a registry module name that is no identifier.
#[contract]
pub struct r#Raw;
