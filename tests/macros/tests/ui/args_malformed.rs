use quorvan_sdk::contractmeta;

// A list that cannot be split reports its first bad token alone.
contractmeta!(key = "a" val = "b");
contractmeta!(key = , val = "b");
contractmeta!(key = "a",, val = "b");
contractmeta!(key "a", val = "b");

fn main() {}
