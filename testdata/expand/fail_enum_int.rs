// The checks of an integer enum: discriminants that are not u32 literals,
// and case names longer than the spec records hold.

#[contracttype]
pub enum Levels {
    Fine = 1,
    TooBig = 4294967296,
    Negative = -1,
    Sum = 1 + 1,
    Char = 'a',
    Constant = SOME_CONST,
    Cast = 2 as isize,
    NameOfSixtyOneBytesIsTooLongForTheSpecRecordOfOneCaseXXXXXXXX = 3,
}

