// Every check of a union enum, each at its tokens; one enum gathers the
// errors of all its variants, in order.

#[contracttype]
pub enum Empty {}

#[contracttype]
pub enum Faults {
    Fine(u32),
    NameOfThirtyThreeBytesIsTooLong_X,
    Named { a: u32 },
    NoFields(),
    Thirteen(u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32),
    BadType(&'static str, [u8; 4]),
    Generic(Custom<u32>),
}

#[contracttype]
enum NamedMany {
    V { a: &'static u32, b: u32, c: u32, d: u32, e: u32, f: u32, g: u32, h: u32, i: u32, j: u32, k: u32, l: u32, m: u32 },
}
