use quorvan_sdk::symbol_short;

fn symbols() {
    let hyphen = symbol_short!("a-b");
    let long = symbol_short!("abcdefghij");
    let none = symbol_short!();
    let two = symbol_short!("a", "b");
    let ident = symbol_short!(abc);
}
