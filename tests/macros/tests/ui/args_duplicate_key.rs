use quorvan_sdk::contractmeta;

// Only the second `key` is reported; nothing else is emitted.
contractmeta!(key = "a", key = "b", val = "c");

fn main() {}
