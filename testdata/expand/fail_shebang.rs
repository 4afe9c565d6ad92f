#!/usr/bin/env run-cargo-script

#[contracttype]
pub struct Point {
    pub x: Unknown<u32>,
}
