use quorvan_sdk::contracttype;

pub struct Custom<T>(T);

#[contracttype]
pub enum Empty {}

#[contracttype]
pub enum Faults {
    Fine(u32),
    NameOfThirtyThreeBytesIsTooLongXX,
    Named { a: u32 },
    NoFields(),
    Thirteen(u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32),
    BadType(&'static str, [u8; 4]),
    Generic(Custom<u32>),
}

fn main() {}
