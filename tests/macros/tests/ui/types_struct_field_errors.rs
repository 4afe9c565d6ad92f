use quorvan_sdk::contracttype;

// Every field's errors, in the byte order of the names: the aa... field first.
#[contracttype]
pub struct Long {
    zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz: u32,
    name_of_exactly_thirty_bytes_x: u32,
    aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: &'static str,
}

// Positional fields in declaration order; unexported types are checked too.
#[contracttype]
struct Tuple(u32, *const u8, [u8; 4]);

fn main() {}
