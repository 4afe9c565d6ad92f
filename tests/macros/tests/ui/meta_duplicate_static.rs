use quorvan_sdk::contractmeta;

// The static is named from the key alone: the same key twice in one module
// defines the same static twice.
contractmeta!(key = "k", val = "one");
contractmeta!(key = "k", val = "two");

mod builtins {
    use quorvan_sdk::{contractmeta, contractmetabuiltin};
    contractmetabuiltin!();
    contractmetabuiltin!();
}

fn main() {}
