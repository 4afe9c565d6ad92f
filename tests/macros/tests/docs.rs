//! Documentation written by declarative macros: `#[doc = $d]` with `$d` a `literal` or `expr`
//! fragment lands in the spec entries of types, fields, cases and functions exactly as the same
//! text written as doc comments does.

/// The items of both modules, documented through macro fragments in one and by doc comments in
/// the other; their spec entries must be byte for byte the same.
mod by_macro {
    use quorvan_sdk::{contract, contractimpl, contracttype, Env};

    macro_rules! documented_struct {
        ($d:literal, $f:expr) => {
            #[doc = $d]
            #[contracttype]
            #[derive(Clone, Debug, PartialEq, Eq)]
            pub struct Point {
                #[doc = $f]
                pub x: u32,
            }
        };
    }

    // A fragment handed on through a second macro arrives in two invisible groups.
    macro_rules! documented_enum {
        ($d:expr, $case:literal) => {
            documented_enum_inner!($d, $case);
        };
    }
    macro_rules! documented_enum_inner {
        ($d:expr, $case:expr) => {
            #[doc = $d]
            #[contracttype]
            #[derive(Clone, Copy, Debug, PartialEq, Eq)]
            pub enum Level {
                #[doc = $case]
                Low = 1,
            }
        };
    }

    macro_rules! documented_union {
        ($case:literal) => {
            #[contracttype]
            #[derive(Clone, Debug, PartialEq, Eq)]
            pub enum Choice {
                #[doc = $case]
                Nothing,
                #[doc = $case]
                One(u32),
            }
        };
    }

    macro_rules! documented_fn {
        ($d:literal, $e:expr) => {
            #[contractimpl]
            impl Docs {
                #[doc = $d]
                #[doc = $e]
                pub fn get(env: Env) -> u32 {
                    let _ = env;
                    1
                }
            }
        };
    }

    documented_struct!(" A point. ", "  The x.");
    documented_enum!(" Levels.", " The \"low\" one.");
    documented_union!(" One case.");

    #[contract]
    pub struct Docs;
    documented_fn!(" Gets one.", "");
}

mod by_hand {
    use quorvan_sdk::{contract, contractimpl, contracttype, Env};

    /// A point.
    #[contracttype]
    #[derive(Clone, Debug, PartialEq, Eq)]
    pub struct Point {
        ///   The x.
        pub x: u32,
    }

    /// Levels.
    #[contracttype]
    #[derive(Clone, Copy, Debug, PartialEq, Eq)]
    pub enum Level {
        /// The "low" one.
        Low = 1,
    }

    #[contracttype]
    #[derive(Clone, Debug, PartialEq, Eq)]
    pub enum Choice {
        /// One case.
        Nothing,
        /// One case.
        One(u32),
    }

    #[contract]
    pub struct Docs;

    #[contractimpl]
    impl Docs {
        /// Gets one.
        ///
        pub fn get(env: Env) -> u32 {
            let _ = env;
            1
        }
    }
}

/// Whether `bytes` hold `text` as an XDR string (length word, bytes, zero padding).
fn holds_xdr_string(bytes: &[u8], text: &str) -> bool {
    let mut want = (text.len() as u32).to_be_bytes().to_vec();
    want.extend_from_slice(text.as_bytes());
    want.resize(want.len() + (4 - text.len() % 4) % 4, 0);
    bytes.windows(want.len()).any(|w| w == want.as_slice())
}

#[test]
fn docs_from_macro_fragments_reach_every_spec_entry() {
    let cases: [(&str, &[u8], &[u8], &[&str]); 4] = [
        (
            "struct",
            &by_macro::Point::spec_xdr(),
            &by_hand::Point::spec_xdr(),
            &["A point.", "The x."],
        ),
        (
            "integer enum",
            &by_macro::Level::spec_xdr(),
            &by_hand::Level::spec_xdr(),
            &["Levels.", "The \"low\" one."],
        ),
        ("union", &by_macro::Choice::spec_xdr(), &by_hand::Choice::spec_xdr(), &["One case."]),
        (
            "function",
            &by_macro::Docs::spec_xdr_get(),
            &by_hand::Docs::spec_xdr_get(),
            // The empty second line stays as a line feed after the first.
            &["Gets one.\n"],
        ),
    ];
    for (what, made, written, docs) in cases {
        assert_eq!(made, written, "{}", what);
        for doc in docs {
            assert!(holds_xdr_string(made, doc), "{}: no doc {:?} in {:?}", what, doc, made);
        }
    }
}
