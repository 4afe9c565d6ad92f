use quorvan_sdk::{symbol_short, Symbol};

pub const PLAIN: Symbol = symbol_short!("abc");
pub const RAW: Symbol = quorvan_sdk::symbol_short!(r#"raw_9"#);

macro_rules! within {
    () => {
        symbol_short!("inside")
    };
}
