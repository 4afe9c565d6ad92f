// The checks of an error enum, each at its tokens, gathered over all variants.

#[contracterror]
pub enum Codes {
    Fine = 1,
    TooBig = 0x1_0000_0000,
    Negative = -7,
    NameOfSixtyOneBytesIsTooLongForTheSpecRecordOfOneCaseXXXXXXXX = 3,
}

