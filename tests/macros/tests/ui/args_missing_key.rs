use quorvan_sdk::contractmeta;

// Missing keys are reported at the invocation, in field order.
contractmeta!();
contractmeta!(val = "v");

fn main() {}
