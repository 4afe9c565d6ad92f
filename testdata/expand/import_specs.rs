// quorvan-expand: --one-level
// Without sha256 nothing is checked and the computed digest is embedded. An
// empty spec section gives an empty trait; of two spec sections the first
// is read.
mod empty {
    contractimport!(file = "modules/empty_spec.wasm");
}
mod two {
    contractimport!(file = "modules/two_specs.wasm",);
}
