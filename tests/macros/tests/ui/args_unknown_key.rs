use quorvan_sdk::contractmeta;

// A misspelt key gets the closest key suggested; the key it stands for is
// then missing.
contractmeta!(key = "k", value = "v");

// No key is close enough to suggest.
contractmeta!(key = "k", val = "v", colour = "red");

// A key of several segments never matches.
contractmeta!(key = "k", val = "v", meta::key = "x");

fn main() {}
