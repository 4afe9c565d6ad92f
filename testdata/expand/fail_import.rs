// Contract import errors: a wrong digest at the digest, before the module is
// read; every other failure at the call site.
mod wrong_digest_no_module {
    contractimport!(file = "modules/not_wasm.txt", sha256 = "cfd080742953f3b5976710bf23013b1012485f1cec34084f7873f011543221b6");
}
mod upper_case_digest {
    contractimport!(file = "modules/contract.wasm", sha256 = "CFD080742953F3B5976710BF23013B1012485F1CEC34084F7873F011543221B6");
}
mod not_a_module {
    contractimport!(file = "modules/not_wasm.txt");
}
mod damaged_before_the_spec {
    contractimport!(file = "modules/damaged.wasm");
}
mod no_spec {
    contractimport!(file = "modules/no_spec.wasm");
}
mod spec_with_stray_bytes {
    contractimport!(file = "modules/bad_spec.wasm");
}
mod missing {
    contractimport!(file = "modules/missing.wasm");
}
mod function_name_no_identifier {
    contractimport!(file = "modules/bad_name.wasm");
}
