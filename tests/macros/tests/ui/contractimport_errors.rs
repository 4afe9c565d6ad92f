use quorvan_sdk::contractimport;

// A wrong digest fails at the digest before the module is read.
mod wrong_digest {
    quorvan_sdk::contractimport!(file = "modules/not_wasm.txt", sha256 = "cfd080742953f3b5976710bf23013b1012485f1cec34084f7873f011543221b6");
}

// Every other failure at the call site.
mod not_a_module {
    super::contractimport!(file = "modules/not_wasm.txt");
}
mod damaged {
    super::contractimport!(file = "modules/damaged.wasm");
}
mod no_spec {
    super::contractimport!(file = "modules/no_spec.wasm");
}
mod bad_spec {
    super::contractimport!(file = "modules/bad_spec.wasm");
}
mod missing {
    super::contractimport!(file = "modules/missing.wasm");
}

// A spec name that is no identifier stops the expansion.
mod bad_name {
    super::contractimport!(file = "modules/bad_name.wasm");
}

fn main() {}
