use quorvan_sdk::symbol_short;

fn main() {
    let _ = symbol_short!(abc);
    let _ = symbol_short!("a", "b");
    let _ = symbol_short!();
    let _ = symbol_short!(b"abc");
    let _ = symbol_short!("a-b");
    let _ = symbol_short!("a b");
    let _ = symbol_short!("héllo");
    let _ = symbol_short!("abcdefghij");
    let _ = symbol_short!("ééééé");
    let _ = quorvan_sdk::internal_symbol_short!("x.y");
}
