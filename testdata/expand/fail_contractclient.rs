// `#[contractclient]` errors.

// Argument errors stand alone, before the item is parsed: the misspelt key
// (with a suggestion) and the missing `name`.
#[contractclient(nme = "Client")]
impl Broken for {}

// A value of the wrong kind, then the missing key, in that order.
#[contractclient(impl_only = 1)]
pub trait NoName {}

// Only a trait or an impl block.
#[contractclient(name = "Client")]
pub struct NotAnItem;

// Parameters that are no plain names: every one of every function is
// reported, the client type stands, no methods are emitted.
#[contractclient(name = "PairClient")]
pub trait Pair {
    fn swap(env: Env, (a, b): (u32, u32)) -> (u32, u32);
    fn ignore(env: Env, _: u32);
    fn get(&self) -> u32;
}

// A short name that is no small symbol: its error stands in both method
// bodies, and the impl block is emitted.
#[contractclient(name = "RawClient", impl_only = true)]
pub trait Raw {
    fn r#type(env: Env) -> u32;
}

// A client name that is no identifier.
#[contractclient(name = "my-client")]
pub trait Hyphen {}

// With `impl_only` the name is made an identifier only for the impl block,
// which errors replace: one error, no panic.
#[contractclient(name = "1Client", impl_only)]
pub trait Digit {
    fn f(env: Env, _: u32);
}

// ... and without errors the impl block's name panics.
#[contractclient(name = "1Client", impl_only)]
pub trait DigitOk {}
