use quorvan_sdk::{contracterror, contracttype};

const SOME_CONST: isize = 3;

#[contracttype]
pub enum Levels {
    Fine = 1,
    TooBig = 4294967296,
    Negative = -1,
    Sum = 1 + 1,
    Constant = SOME_CONST,
    NameOfSixtyOneBytesIsTooLongForTheSpecRecordOfOneCaseXXXXXXXX = 5,
}

#[contracterror]
pub enum Codes {
    Fine = 1,
    TooBig = 0x1_0000_0000,
    Cast = 2 as isize,
    NameOfSixtyOneBytesIsTooLongForTheSpecRecordOfOneCaseXXXXXXXX = 3,
}

fn main() {}
