use quorvan_sdk::contractmeta;

// Every wrong value is reported, each at its own tokens.
contractmeta!(key = true, val = b"v");
contractmeta!(key = 'k', val = some::path);
contractmeta!(key = "k", val);
contractmeta!(key("k"), val = "v");
contractmeta!("k", key = "k", val = "v");

fn main() {}
