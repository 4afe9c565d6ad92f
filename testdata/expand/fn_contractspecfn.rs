use quorvan_sdk::{contractspecfn, Address, Env, Vec};

pub struct Counter;

// A trait: every function counts; docs go into the entry, every attribute onto both items.
#[contractspecfn(name = "Counter")]
pub trait Contract {
    /// Adds `value`.
    #[cfg(feature = "adding")]
    fn increment(env: Env, value: u32) -> u32;
    fn transfer_from(e: &mut quorvan_sdk::Env, from: Address, amounts: Vec<i128>);
}

// An impl block without `export`: the statics stay out of the section.
#[contractspecfn(name = "Counter", export = false)]
impl Counter {
    pub fn __check_auth(env: &Env, payload: Hash<32>) -> Result<(), Error> {
        Ok(())
    }
    fn private() {}
}

// No contract functions: the block alone.
#[contractspecfn(name = "Counter")]
impl Counter {
    pub(crate) fn helper() {}
}
