use quorvan_sdk::contracttype;

#[contracttype]
pub struct NameOfSixtyOneBytesXxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx {}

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

#[contracttype]
#[allow(non_camel_case_types)]
pub struct r#match {}

// Not exported, the same types expand.
#[contracttype(export = false)]
pub struct NameOfSixtyOneBytesYyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy {}

fn main() {}
