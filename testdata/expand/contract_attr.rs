// `#[contract]`: the struct as written, its client type and its test registry.
#[contract]
pub struct Counter;

// The module name is lower-cased, the client name is not; the generic
// parameters are written nowhere; the crate path comes from a string.
#[quorvan_sdk::contract(crate_path = "crate::sdk")]
#[derive(Default)]
pub struct MyContract<T: Copy> {
    value: T,
}

// Full Unicode lower-casing; a bare crate path with a leading `::`.
#[contract(crate_path = ::other_sdk)]
struct Ünïcode(u32);
