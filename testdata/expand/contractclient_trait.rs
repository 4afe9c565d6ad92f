// `#[contractclient]` on a trait: the trait as written, the client type named
// by `name` and documented with the trait's name, and two methods per
// function.
#[contractclient(name = "TokenClient")]
pub trait Token {
    /// Moves `amount` from `from` to `to`.
    #[cfg(not(feature = "never"))]
    fn transfer(env: Env, from: Address, to: Address, amount: i128);
    // Longer than a small symbol: the name is made at run time.
    fn transfer_from(e: &quorvan_sdk::Env, spender: &Address, amount: i128) -> Result<u32, Error>;
    // `&mut Env` is the environment too; a later `Env` parameter is not.
    fn balance(env: &mut Env, other: Env) -> i128;
    // No environment, no parameters, a default body.
    fn decimals() -> u32 {
        7
    }
    // A one-argument `Result` is no result to unpack.
    fn name(env: Env) -> Result<String>;
    // Names starting with two underscores get no methods.
    fn __check_auth(env: Env, payload: Hash<32>);
}
