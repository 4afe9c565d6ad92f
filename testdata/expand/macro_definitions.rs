// A macro definition's body is a template, not code: invocations in it are left as written.
// They are expanded where the macro is used, which this tool does not follow.
macro_rules! meta {
    ($k:literal) => {
        contractmeta!(key = $k, val = "v");
    };
}

macro_rules! short [
    ($s:literal) => { symbol_short!($s) }
];

pub macro named($k:literal) {
    contractmeta!(key = $k, val = "w");
}

pub macro arms {
    ($t:ident) => {
        #[contracttype]
        pub struct $t {}
    },
}

// Outside a definition, invocations are expanded.
contractmeta!(key = "k", val = "v");
