//! `symbol_short!` and `internal_symbol_short!` compiled and run for real.

use quorvan_sdk::{symbol_short, Symbol};

const TRANSFER: Symbol = symbol_short!("transfer");

fn raw(s: Symbol) -> u64 {
    s.to_raw().expect("a small symbol")
}

#[test]
fn values_match_the_encoding() {
    let cases: Vec<(Symbol, u64)> = vec![
        (symbol_short!(""), 14),
        (symbol_short!("_"), 270),
        (symbol_short!("abc"), 0x269E80E),
        (symbol_short!("zzzzzzzzz"), (((1u64 << 54) - 1) << 8) | 14),
    ];
    for (sym, expected) in cases {
        assert_eq!(raw(sym), expected);
    }
    assert_eq!(raw(TRANSFER), raw(Symbol::short("transfer")));
}

#[test]
fn every_string_form_counts_by_its_value() {
    assert_eq!(raw(symbol_short!(r"a_b")), raw(Symbol::short("a_b")));
    assert_eq!(raw(symbol_short!(r#"a_b"#)), raw(Symbol::short("a_b")));
    assert_eq!(raw(symbol_short!("\x41\u{7a}")), raw(Symbol::short("Az")));
}

macro_rules! through_expr {
    ($e:expr) => {
        symbol_short!($e)
    };
}

macro_rules! through_literal {
    ($l:literal) => {
        symbol_short!($l)
    };
}

#[test]
fn fragments_of_declarative_macros_pass_through() {
    assert_eq!(raw(through_expr!("abc")), 0x269E80E);
    assert_eq!(raw(through_literal!("abc")), 0x269E80E);
}

// `internal_symbol_short!` names `crate::Symbol`, as code inside the SDK
// does; the import at the top gives this crate one.
mod internal {
    #[test]
    fn internal_form_names_the_crate_s_symbol() {
        let s: crate::Symbol = quorvan_sdk::internal_symbol_short!("abc");
        assert_eq!(s.to_raw(), Some(0x269E80E));
    }
}
