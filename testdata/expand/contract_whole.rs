// A whole contract: its type, an inherent and a trait impl block, each expanded through the
// invocations it emits (client methods, then spec entries).
use quorvan_sdk::{contract, contractimpl, Address, BytesN, Env, Error, Hash, Map, Vec};

#[contract]
pub struct Vault;

pub trait Admin {
    fn admin_count(env: &Env, admins: Vec<Address>) -> u32;
}

#[contractimpl]
impl Vault {
    /// Deposits `amount` for `from`.
    pub fn deposit(env: Env, from: Address, amount: i64) -> Result<i64, Error> {
        Ok(amount)
    }
    pub fn balances_of_everyone(env: &mut Env) -> Map<Address, i64> {
        Map::new(env)
    }
    pub fn version() -> u32 {
        1
    }
    pub fn __check_auth(env: Env, payload: Hash<32>, signatures: Vec<BytesN<64>>) -> Result<(), Error> {
        Ok(())
    }
    fn helper() {}
}

#[contractimpl]
impl Admin for Vault {
    fn admin_count(env: &Env, admins: Vec<Address>) -> u32 {
        admins.len()
    }
}
