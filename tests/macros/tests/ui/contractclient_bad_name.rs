use quorvan_sdk::contractclient;

// A client name that is no identifier.
#[contractclient(name = "my-client")]
pub trait Hyphen {}

#[contractclient(name = "1Client", impl_only)]
pub trait Digit {}

fn main() {}
