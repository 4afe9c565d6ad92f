// Limits of an exported type's spec entry stop the expansion with a panic;
// unexported, the same types expand.
use quorvan_sdk::contracttype;

#[contracttype]
pub struct NameOfSixtyOneBytesXxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx {}

#[contracttype(export = false)]
pub struct NameOfSixtyOneBytesYyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy {}

#[contracttype(lib = "a lib of eighty-one bytes: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx")]
pub struct LongLib {}

#[contracttype]
pub struct FortyOne(
    u32, u32, u32, u32, u32, u32, u32, u32, u32, u32,
    u32, u32, u32, u32, u32, u32, u32, u32, u32, u32,
    u32, u32, u32, u32, u32, u32, u32, u32, u32, u32,
    u32, u32, u32, u32, u32, u32, u32, u32, u32, u32,
    u32,
);

// The static's name would hold `R#`.
#[contracttype]
pub struct r#match {}
