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
    let project = trybuild_target_dir().join("tests/trybuild").join(env!("CARGO_PKG_NAME"));
    stage_modules(&project);
    link_cargo_config(&project);
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}

/// The cases are compiled as a crate of their own whose directory is
/// `<target dir>/tests/trybuild/<this crate>`, so the files that the
/// `contractfile!` and `contractimport!` cases name by relative paths are
/// copied there, under `modules/`, from the golden tests' fixtures.
fn stage_modules(project: &Path) {
    let manifest = Path::new(env!("CARGO_MANIFEST_DIR"));
    let from = manifest.join("../../testdata/expand/modules");
    let to = project.join("modules");
    fs::create_dir_all(&to).unwrap();
    for entry in fs::read_dir(&from).unwrap() {
        let path = entry.unwrap().path();
        if path.extension().map_or(false, |e| e != "py") {
            fs::copy(&path, to.join(path.file_name().unwrap())).unwrap();
        }
    }
}

/// trybuild writes its build flags to `.cargo/config`, a name that current
/// cargo reads with a deprecation warning unless it is a link to
/// `config.toml`. Made that link beforehand, the flags land in `config.toml`
/// and cargo reads them without a warning.
#[cfg(unix)]
fn link_cargo_config(project: &Path) {
    let dir = project.join(".cargo");
    fs::create_dir_all(&dir).unwrap();
    let link = dir.join("config");
    if fs::read_link(&link).map_or(false, |to| to == Path::new("config.toml")) {
        return;
    }
    if let Ok(text) = fs::read(&link) {
        fs::write(dir.join("config.toml"), text).unwrap();
        fs::remove_file(&link).unwrap();
    } else if !dir.join("config.toml").exists() {
        fs::write(dir.join("config.toml"), "").unwrap();
    }
    std::os::unix::fs::symlink("config.toml", &link).unwrap();
}

#[cfg(not(unix))]
fn link_cargo_config(_project: &Path) {}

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
