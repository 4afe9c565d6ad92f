//! Compiles the C++ core with the plain C++ compiler and links it statically
//! into the macro library. Every `*.cpp` of the core's directories except
//! unit tests (`*_test.cpp`) is compiled; files are found by listing the
//! directories, so new sources need no change here.

use std::collections::hash_map::DefaultHasher;
use std::env;
use std::fs;
use std::hash::{Hash, Hasher};
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::time::SystemTime;

/// Directories of the core, relative to the package root.
pub const CORE_DIRS: &[&str] = &["toolkit", "xdr", "env_common", "spec", "spec_codegen", "macros"];

#[allow(dead_code)]
fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    build_core(&root, &[], "quorvan_core");
}

/// Compiles the core found under `root` plus `extra` sources into the static
/// library `lib_name` and tells cargo to link it with the C++ runtime.
pub fn build_core(root: &Path, extra: &[PathBuf], lib_name: &str) {
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let obj_dir = out_dir.join("core-obj");
    fs::create_dir_all(&obj_dir).expect("create object directory");

    let mut sources = Vec::new();
    for dir in CORE_DIRS {
        let dir = root.join(dir);
        println!("cargo:rerun-if-changed={}", dir.display());
        sources.extend(core_sources(&dir));
    }
    for src in extra {
        println!("cargo:rerun-if-changed={}", src.display());
        sources.push(src.clone());
    }
    sources.sort();
    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=CXXFLAGS");

    // The version texts go into a header of their own, rewritten only when
    // they change, so a new revision recompiles just the files that use it.
    let build_info_dir = out_dir.join("include");
    write_build_info(
        &build_info_dir,
        &rustc_version(),
        &format!("{}#{}", env::var("CARGO_PKG_VERSION").unwrap_or_default(), revision(root)),
    );

    let cxx = env::var("CXX").unwrap_or_else(|_| "c++".to_string());
    let mut flags: Vec<String> = vec![
        "-std=c++20".into(),
        "-O2".into(),
        "-fPIC".into(),
        "-fvisibility=hidden".into(),
        format!("-I{}", root.display()),
        format!("-I{}", build_info_dir.display()),
    ];
    if let Ok(extra_flags) = env::var("CXXFLAGS") {
        flags.extend(extra_flags.split_whitespace().map(String::from));
    }
    let flags_hash = {
        let mut h = DefaultHasher::new();
        cxx.hash(&mut h);
        flags.hash(&mut h);
        h.finish()
    };

    // Object names keep their directory so that equal file names in two
    // directories do not collide.
    let jobs: Vec<(PathBuf, PathBuf)> = sources
        .iter()
        .map(|src| {
            let rel = src.strip_prefix(root).unwrap_or(src);
            let name = rel.to_string_lossy().replace(['/', '\\', '.'], "_");
            (src.clone(), obj_dir.join(format!("{}.o", name)))
        })
        .collect();

    let threads = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| std::thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(4)
        .max(1)
        .min(jobs.len().max(1));
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::<String>::new());
    std::thread::scope(|s| {
        for _ in 0..threads {
            s.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::SeqCst);
                if i >= jobs.len() {
                    break;
                }
                let (src, obj) = &jobs[i];
                if let Err(e) = compile(&cxx, &flags, flags_hash, src, obj) {
                    failures.lock().unwrap().push(e);
                }
            });
        }
    });
    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        for f in &failures {
            eprintln!("{}", f);
        }
        panic!("the C++ core failed to compile ({} file(s))", failures.len());
    }

    let lib = out_dir.join(format!("lib{}.a", lib_name));
    let _ = fs::remove_file(&lib);
    let ar = env::var("AR").unwrap_or_else(|_| "ar".to_string());
    let mut cmd = Command::new(&ar);
    cmd.arg("crs").arg(&lib);
    for (_, obj) in &jobs {
        cmd.arg(obj);
    }
    run(&mut cmd, "archive the C++ core");

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={}", lib_name);
    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let runtime = if target_os == "macos" || target_os == "ios" || target_os.ends_with("bsd") { "c++" } else { "stdc++" };
    println!("cargo:rustc-link-lib=dylib={}", runtime);
}

fn core_sources(dir: &Path) -> Vec<PathBuf> {
    let entries = match fs::read_dir(dir) {
        Ok(e) => e,
        Err(_) => return Vec::new(),
    };
    entries
        .filter_map(|e| e.ok().map(|e| e.path()))
        .filter(|p| {
            let name = p.file_name().and_then(|n| n.to_str()).unwrap_or("");
            name.ends_with(".cpp") && !name.ends_with("_test.cpp") && p.is_file()
        })
        .collect()
}

fn mtime(p: &Path) -> Option<SystemTime> {
    fs::metadata(p).and_then(|m| m.modified()).ok()
}

/// Whether `obj` is newer than every file its dependency list names and was
/// built with the same flags.
fn up_to_date(obj: &Path, dep: &Path, stamp: &Path, flags_hash: u64) -> bool {
    let built = match mtime(obj) {
        Some(t) => t,
        None => return false,
    };
    match fs::read_to_string(stamp) {
        Ok(s) if s.trim() == flags_hash.to_string() => {}
        _ => return false,
    }
    let deps = match fs::read_to_string(dep) {
        Ok(d) => d,
        Err(_) => return false,
    };
    // Make-style: "obj: dep dep \\\n dep"; paths with blanks are escaped as
    // "\ ", which this splitter keeps together.
    let body = match deps.find(": ") {
        Some(i) => &deps[i + 2..],
        None => return false,
    };
    let body = body.replace("\\\n", " ");
    let mut files = Vec::new();
    let mut cur = String::new();
    let mut chars = body.chars().peekable();
    while let Some(c) = chars.next() {
        if c == '\\' && chars.peek() == Some(&' ') {
            cur.push(' ');
            chars.next();
        } else if c.is_whitespace() {
            if !cur.is_empty() {
                files.push(std::mem::take(&mut cur));
            }
        } else {
            cur.push(c);
        }
    }
    if !cur.is_empty() {
        files.push(cur);
    }
    !files.is_empty()
        && files.iter().all(|f| match mtime(Path::new(f)) {
            Some(t) => t <= built,
            None => false,
        })
}

fn compile(cxx: &str, flags: &[String], flags_hash: u64, src: &Path, obj: &Path) -> Result<(), String> {
    let dep = obj.with_extension("d");
    let stamp = obj.with_extension("flags");
    if up_to_date(obj, &dep, &stamp, flags_hash) {
        return Ok(());
    }
    let out = Command::new(cxx)
        .args(flags)
        .arg("-MMD")
        .arg("-MF")
        .arg(&dep)
        .arg("-c")
        .arg(src)
        .arg("-o")
        .arg(obj)
        .output()
        .map_err(|e| format!("cannot run the C++ compiler `{}`: {}", cxx, e))?;
    if !out.status.success() {
        let _ = fs::remove_file(obj);
        return Err(format!(
            "compiling {} failed:\n{}{}",
            src.display(),
            String::from_utf8_lossy(&out.stdout),
            String::from_utf8_lossy(&out.stderr)
        ));
    }
    let warnings = String::from_utf8_lossy(&out.stderr);
    for line in warnings.lines().filter(|l| l.contains("warning:")) {
        println!("cargo:warning={}", line);
    }
    fs::write(&stamp, flags_hash.to_string()).map_err(|e| format!("cannot write {}: {}", stamp.display(), e))?;
    Ok(())
}

/// Writes `quorvan_build_info.h` with the compiler and library version texts
/// (as C++ string literals), leaving the file untouched when it already holds
/// them.
fn write_build_info(dir: &Path, rsver: &str, rssdkver: &str) {
    let text = format!(
        "// Generated by the build script.\n#define QUORVAN_RSVER \"{}\"\n#define QUORVAN_RSSDKVER \"{}\"\n",
        rsver.escape_default(),
        rssdkver.escape_default()
    );
    let path = dir.join("quorvan_build_info.h");
    if fs::read_to_string(&path).ok().as_deref() == Some(text.as_str()) {
        return;
    }
    fs::create_dir_all(dir).unwrap_or_else(|e| panic!("cannot create {}: {}", dir.display(), e));
    fs::write(&path, text).unwrap_or_else(|e| panic!("cannot write {}: {}", path.display(), e));
}

fn run(cmd: &mut Command, what: &str) {
    match cmd.output() {
        Ok(out) if out.status.success() => {}
        Ok(out) => panic!("failed to {}: {}", what, String::from_utf8_lossy(&out.stderr)),
        Err(e) => panic!("failed to {}: {}", what, e),
    }
}

/// The version number of the compiler that builds this library, as
/// `rustc --version` prints it (for example "1.95.0").
fn rustc_version() -> String {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let out = Command::new(&rustc).arg("--version").output().expect("run rustc --version");
    let text = String::from_utf8_lossy(&out.stdout);
    text.split_whitespace().nth(1).unwrap_or("").to_string()
}

/// The 40-digit git revision of the sources, or forty zeros when none is
/// known. A packaged crate carries it in `.cargo_vcs_info.json`; a checkout
/// asks git, but only when the package root is the repository's own root
/// (not a crate vendored inside some other repository).
fn revision(root: &Path) -> String {
    const NONE: &str = "0000000000000000000000000000000000000000";
    let is_rev = |s: &str| s.len() == 40 && s.bytes().all(|b| b.is_ascii_hexdigit());

    let vcs_info = root.join(".cargo_vcs_info.json");
    if let Ok(text) = fs::read_to_string(&vcs_info) {
        if let Some(i) = text.find("\"sha1\"") {
            let rest = &text[i + 6..];
            if let Some(start) = rest.find('"') {
                let rest = &rest[start + 1..];
                if let Some(end) = rest.find('"') {
                    let rev = rest[..end].to_ascii_lowercase();
                    if is_rev(&rev) {
                        return rev;
                    }
                }
            }
        }
        return NONE.to_string();
    }

    let git_dir = root.join(".git");
    if !git_dir.exists() {
        return NONE.to_string();
    }
    println!("cargo:rerun-if-changed={}", git_dir.join("HEAD").display());
    if let Ok(head) = fs::read_to_string(git_dir.join("HEAD")) {
        if let Some(r) = head.trim().strip_prefix("ref: ") {
            println!("cargo:rerun-if-changed={}", git_dir.join(r).display());
        }
    }
    println!("cargo:rerun-if-changed={}", git_dir.join("packed-refs").display());
    let top = Command::new("git")
        .arg("-C")
        .arg(root)
        .args(["rev-parse", "--show-toplevel", "HEAD"])
        .output();
    let out = match top {
        Ok(o) if o.status.success() => String::from_utf8_lossy(&o.stdout).into_owned(),
        _ => return NONE.to_string(),
    };
    let mut lines = out.lines();
    let (top, rev) = match (lines.next(), lines.next()) {
        (Some(t), Some(r)) => (t.to_string(), r.trim().to_ascii_lowercase()),
        _ => return NONE.to_string(),
    };
    let same = match (fs::canonicalize(&top), fs::canonicalize(root)) {
        (Ok(a), Ok(b)) => a == b,
        _ => false,
    };
    if same && is_rev(&rev) {
        rev
    } else {
        NONE.to_string()
    }
}
