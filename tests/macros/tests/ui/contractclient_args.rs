use quorvan_sdk::contractclient;

// Argument errors stand alone: the item is not looked at (a struct would
// also be an error) and is dropped.
#[contractclient(nme = "Client")]
pub struct Misspelt;

#[contractclient(impl_only = 1)]
pub trait NoName {}

// Only a trait or an impl block.
#[contractclient(name = "Client")]
pub struct NotAnItem;

fn main() {}
