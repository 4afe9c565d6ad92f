// `#[contractclient]` on impl blocks.

// An inherent impl: only the `pub` methods count. `impl_only` leaves the
// client type out (`#[contract]` emits it).
#[contractclient(name = "CounterClient", impl_only = true)]
impl Counter {
    pub fn increment(env: Env, by: u32) -> u32 {
        by
    }
    fn helper() {}
    pub(crate) fn internal() {}
}

// A trait impl: every method counts. A bare crate path.
#[contractclient(crate_path = crate, name = "Client", impl_only = "false")]
impl Contract for Counter {
    fn hello(env: Env, to: Symbol) -> Vec<Symbol> {
        vec![&env, to]
    }
}

// The client type documents the self type's printed tokens.
#[quorvan_sdk::contractclient(name = "WrapperClient")]
impl<T> Wrapper<T> {
    pub fn get(env: Env) -> T {
        todo!()
    }
}
