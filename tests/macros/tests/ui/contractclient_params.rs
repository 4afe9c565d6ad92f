use quorvan_sdk::{contractclient, Env};

pub struct Pair;

// Every parameter that is no plain name is reported, in every function; the
// client type still stands, without methods.
#[contractclient(name = "PairClient")]
impl Pair {
    pub fn swap(_env: Env, (a, b): (u32, u32)) -> (u32, u32) {
        (b, a)
    }
    pub fn ignore(_env: Env, _: u32) {}
    pub fn get(&self) -> u32 {
        0
    }
}

fn main() {
    let env = Env::default();
    let address = quorvan_sdk::Address::generate(&env);
    let _client = PairClient::new(&env, &address);
}
