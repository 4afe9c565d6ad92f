// Errors of the struct derivations: every field's, in the order of the
// checks, and the item kept in front of them.
use quorvan_sdk::contracttype;

// Named fields go in the byte order of their names: aa... first.
#[contracttype]
pub struct Long {
    zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz: u32,
    ok_name_of_thirty_bytes_exactl: u32,
    aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: &'static str,
    middle: (u32, [u8; 4]),
}

// Not exported: the same checks.
#[contracttype]
struct Raw {
    r#aaaaaaaaaaaaaaaaaaaaaaaaaaaaa: u32,
}

// Positional fields in declaration order.
#[contracttype]
pub struct Tuple(u32, *const u8, Result<u32>, Option<u32, u32>);
