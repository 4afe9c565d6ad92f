//! Compile-fail cases: every `tests/ui/*.rs` must fail to compile with the
//! messages in its `.stderr`. The texts belong to one compiler version (the
//! current stable toolchain); other toolchains set `TRYBUILD_SKIP` to skip
//! them.

use std::path::{Path, PathBuf};
use std::process::Command;
use std::{env, fs};

#[test]
fn ui() {
    if std::env::var_os("TRYBUILD_SKIP").is_some() {
        eprintln!("compile-fail cases skipped (TRYBUILD_SKIP is set)");
        return;
    }
    stage_modules();
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}

/// The cases are compiled as a crate of their own whose directory is
/// `<target dir>/tests/trybuild/<this crate>`, so the files that the
/// `contractfile!` and `contractimport!` cases name by relative paths are
/// copied there, under `modules/`, from the golden tests' fixtures.
fn stage_modules() {
    let manifest = Path::new(env!("CARGO_MANIFEST_DIR"));
    let from = manifest.join("../../testdata/expand/modules");
    let to = trybuild_target_dir().join("tests/trybuild").join(env!("CARGO_PKG_NAME")).join("modules");
    fs::create_dir_all(&to).unwrap();
    for entry in fs::read_dir(&from).unwrap() {
        let path = entry.unwrap().path();
        if path.extension().map_or(false, |e| e != "py") {
            fs::copy(&path, to.join(path.file_name().unwrap())).unwrap();
        }
    }
}

/// The target directory as trybuild finds it: from `cargo metadata`.
fn trybuild_target_dir() -> PathBuf {
    let cargo = env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let out = Command::new(cargo)
        .args(["metadata", "--format-version=1", "--no-deps", "--offline"])
        .current_dir(env!("CARGO_MANIFEST_DIR"))
        .output()
        .expect("run cargo metadata");
    let text = String::from_utf8(out.stdout).expect("cargo metadata output is UTF-8");
    let key = "\"target_directory\":\"";
    let start = text.find(key).expect("target_directory in cargo metadata") + key.len();
    let end = start + text[start..].find('"').unwrap();
    PathBuf::from(text[start..end].replace("\\\\", "\\"))
}
