// quorvan-expand: --one-level
// Contract import: the module embedded by its digest, the client attribute
// over the trait of the spec's functions, then its structs, unions, enums
// and error enums, each kind in spec order; types of another crate become
// aliases.
mod checked {
    contractimport!(file = "modules/contract.wasm", sha256 = "cfd080742953f3b5976710bf23013b1012485f1cec34084f7873f011543221b6");
}
