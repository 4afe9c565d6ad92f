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

/// The optimisation of the core (`CXXFLAGS` may name another level; the last
/// one counts). -O1 compiles the core in about a quarter less time, but its
/// parser and codec run 10-25% slower than at -O2 over large inputs.
const OPT_LEVEL: &str = "-O2";

/// The files that take longest to compile, longest first (measured; their
/// size does not show it).
const COSTLIEST: &[&str] = &["xdr/spec.cpp", "toolkit/parser.cpp", "macros/syn_ext.cpp"];

/// The standard headers that the core's files include, parsed once into a
/// precompiled header that every compile loads. It holds no header of the
/// core, so changing a core file recompiles only what includes it.
const STD_HEADERS: &[&str] = &[
    "algorithm", "array", "cstddef", "cstdint", "cstdlib", "cstring", "exception", "functional",
    "initializer_list", "limits", "memory", "new", "optional", "span", "string", "string_view",
    "type_traits", "utility", "variant", "vector",
];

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
    let sources = unity_sources(root, &out_dir.join("unity"), &sources);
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
    let mut base_flags: Vec<String> = vec![
        "-std=c++20".into(),
        OPT_LEVEL.into(),
        "-fPIC".into(),
        "-fvisibility=hidden".into(),
        format!("-I{}", root.display()),
        format!("-I{}", build_info_dir.display()),
    ];
    if let Ok(extra_flags) = env::var("CXXFLAGS") {
        base_flags.extend(extra_flags.split_whitespace().map(String::from));
    }
    // Every file loads the standard headers from one precompiled header when
    // the compiler makes one (see `PchPlan`).
    let pch = PchPlan::new(&cxx, &base_flags, &out_dir.join("pch"));
    let hash_of = |flags: &[String]| {
        let mut h = DefaultHasher::new();
        cxx.hash(&mut h);
        flags.hash(&mut h);
        h.finish()
    };
    let with_pch = pch.as_ref().map(|p| [base_flags.clone(), p.use_flags.clone()].concat());
    // An object built either way is up to date.
    let hashes: Vec<u64> = std::iter::once(&base_flags).chain(with_pch.as_ref()).map(|f| hash_of(f)).collect();
    // None: not built yet; Some(false): none to use.
    let pch_state = Mutex::new(match &pch {
        None => Some(false),
        Some(p) if p.is_current() => Some(true),
        Some(_) => None,
    });
    let pch_taken = AtomicUsize::new(0);

    // Object names keep their directory so that equal file names in two
    // directories do not collide.
    let jobs: Vec<(PathBuf, PathBuf)> = sources
        .iter()
        .map(|src| {
            let rel = src.strip_prefix(root).or_else(|_| src.strip_prefix(&out_dir)).unwrap_or(src);
            let name = rel.to_string_lossy().replace(['/', '\\', '.'], "_");
            (src.clone(), obj_dir.join(format!("{}.o", name)))
        })
        .collect();
    // The archive lists the objects in name order; the compiles start with
    // the costliest so that the last ones to finish are short: the files of
    // `COSTLIEST`, then the others by the size of what they include.
    let mut order: Vec<usize> = (0..jobs.len()).collect();
    let mut sizes = std::collections::HashMap::new();
    let weights: Vec<u64> = jobs
        .iter()
        .map(|(src, _)| {
            let rel = src.strip_prefix(root).unwrap_or(src).to_string_lossy().replace('\\', "/");
            match COSTLIEST.iter().position(|c| *c == rel) {
                Some(i) => u64::MAX - i as u64,
                None => compile_weight(root, src, &mut sizes),
            }
        })
        .collect();
    order.sort_by(|&a, &b| weights[b].cmp(&weights[a]).then(a.cmp(&b)));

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
                // The first worker builds the precompiled header, and the
                // second compiles the costliest file without it meanwhile;
                // the others wait for it, which costs less than parsing the
                // standard headers in each of their files.
                if pch_state.lock().unwrap().is_none() {
                    match pch_taken.fetch_add(1, Ordering::SeqCst) {
                        0 => {
                            let built = pch.as_ref().map_or(false, |p| p.build());
                            *pch_state.lock().unwrap() = Some(built);
                            continue;
                        }
                        1 => {}
                        _ => {
                            while pch_state.lock().unwrap().is_none() {
                                std::thread::sleep(std::time::Duration::from_millis(5));
                            }
                        }
                    }
                }
                let i = next.fetch_add(1, Ordering::SeqCst);
                if i >= order.len() {
                    break;
                }
                let (src, obj) = &jobs[order[i]];
                let use_pch = *pch_state.lock().unwrap() == Some(true);
                let result = match (&with_pch, use_pch) {
                    (Some(flags), true) => compile(&cxx, flags, Some(&base_flags), hash_of(flags), &hashes, src, obj),
                    _ => compile(&cxx, &base_flags, None, hash_of(&base_flags), &hashes, src, obj),
                };
                if let Err(e) = result {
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

/// How many files of one directory are compiled together as one unit.
const UNIT_FILES: usize = 6;

/// The units to compile: the files of `COSTLIEST` and of no core directory
/// alone, the others of each directory in groups of `UNIT_FILES`, each group
/// a file under `unity_dir` that includes its members. Files of one unit
/// share their headers' parsing and instantiations (most of a file's cost
/// here), and a change to a file recompiles only its own unit. A unit file
/// is rewritten only when its list changes.
fn unity_sources(root: &Path, unity_dir: &Path, sources: &[PathBuf]) -> Vec<PathBuf> {
    fs::create_dir_all(unity_dir).expect("create unit directory");
    let mut out = Vec::new();
    let mut groups: Vec<(String, Vec<String>)> = Vec::new();
    for src in sources {
        let rel = match src.strip_prefix(root) {
            Ok(r) => r.to_string_lossy().replace('\\', "/"),
            Err(_) => {
                out.push(src.clone());
                continue;
            }
        };
        let dir = match rel.rsplit_once('/') {
            Some((dir, _)) if CORE_DIRS.contains(&dir) && !COSTLIEST.contains(&rel.as_str()) => dir.to_string(),
            _ => {
                out.push(src.clone());
                continue;
            }
        };
        match groups.last_mut() {
            Some((d, files)) if *d == dir && files.len() < UNIT_FILES => files.push(rel),
            _ => groups.push((dir, vec![rel])),
        }
    }
    let mut count: std::collections::HashMap<String, usize> = std::collections::HashMap::new();
    for (dir, files) in groups {
        if files.len() == 1 {
            out.push(root.join(&files[0]));
            continue;
        }
        let n = count.entry(dir.clone()).or_insert(0);
        *n += 1;
        let unit = unity_dir.join(format!("{}_{}.cpp", dir, n));
        let text: String = files.iter().map(|f| format!("#include \"{}\"\n", f)).collect();
        if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
            fs::write(&unit, text).expect("write unit file");
        }
        out.push(unit);
    }
    out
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
/// built with flags of one of the hashes `hashes`.
fn up_to_date(obj: &Path, dep: &Path, stamp: &Path, hashes: &[u64]) -> bool {
    let built = match mtime(obj) {
        Some(t) => t,
        None => return false,
    };
    match fs::read_to_string(stamp) {
        Ok(s) if hashes.iter().any(|h| s.trim() == h.to_string()) => {}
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

fn compile(
    cxx: &str,
    flags: &[String],
    fallback: Option<&[String]>,
    flags_hash: u64,
    current: &[u64],
    src: &Path,
    obj: &Path,
) -> Result<(), String> {
    let dep = obj.with_extension("d");
    let stamp = obj.with_extension("flags");
    if up_to_date(obj, &dep, &stamp, current) {
        return Ok(());
    }
    let run_cxx = |flags: &[String]| {
        Command::new(cxx)
            .args(flags)
            .arg("-MMD")
            .arg("-MF")
            .arg(&dep)
            .arg("-c")
            .arg(src)
            .arg("-o")
            .arg(obj)
            .output()
            .map_err(|e| format!("cannot run the C++ compiler `{}`: {}", cxx, e))
    };
    let mut out = run_cxx(flags)?;
    let mut flags_hash = flags_hash;
    if let (false, Some(plain)) = (out.status.success(), fallback) {
        out = run_cxx(plain)?;
        let mut h = DefaultHasher::new();
        cxx.hash(&mut h);
        plain.hash(&mut h);
        flags_hash = h.finish();
    }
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

/// How much a file costs to compile, roughly: its size and the sizes of the
/// core's headers it includes, directly or through other headers (the
/// standard headers cost every file alike). `sizes` keeps each header's
/// figure.
fn compile_weight(root: &Path, src: &Path, sizes: &mut std::collections::HashMap<PathBuf, u64>) -> u64 {
    let mut seen = std::collections::HashSet::new();
    let mut todo = vec![src.to_path_buf()];
    let mut total = 0;
    while let Some(file) = todo.pop() {
        if !seen.insert(file.clone()) {
            continue;
        }
        let text = fs::read_to_string(&file).unwrap_or_default();
        total += *sizes.entry(file.clone()).or_insert(text.len() as u64);
        for line in text.lines() {
            if let Some(rest) = line.trim_start().strip_prefix("#include \"") {
                if let Some(end) = rest.find('"') {
                    let header = root.join(&rest[..end]);
                    if header.is_file() {
                        todo.push(header);
                    }
                }
            }
        }
    }
    total
}

/// The precompiled header of `STD_HEADERS` in a directory of its own. A
/// precompiled header that the compiler finds unusable later is skipped (GCC
/// reads the header itself) or makes the compile fail (Clang; `compile` then
/// tries again without it).
struct PchPlan {
    cxx: String,
    build_flags: Vec<String>,
    header: PathBuf,
    pch: PathBuf,
    stamp: PathBuf,
    text: String,
    key: String,
    /// What a compile adds to load it.
    use_flags: Vec<String>,
}

impl PchPlan {
    /// The plan for compiles with `flags`; none when the compiler is not one
    /// known to make precompiled headers or QUORVAN_NO_PCH is set.
    fn new(cxx: &str, flags: &[String], dir: &Path) -> Option<PchPlan> {
        println!("cargo:rerun-if-env-changed=QUORVAN_NO_PCH");
        if env::var_os("QUORVAN_NO_PCH").is_some() {
            return None;
        }
        let version = match Command::new(cxx).arg("--version").output() {
            Ok(out) if out.status.success() => String::from_utf8_lossy(&out.stdout).into_owned(),
            _ => return None,
        };
        let (suffix, extra): (&str, &[&str]) = if version.contains("clang") {
            (".pch", &[])
        } else if version.contains("Free Software Foundation") {
            // GCC reports warnings of its middle end inside standard headers
            // read from a precompiled header, which it does not do for the
            // headers themselves; they are not the core's and stay off.
            (".gch", &["-Wno-stringop-overflow", "-Wno-stringop-overread"])
        } else {
            return None;
        };
        let mut build_flags: Vec<String> = flags.to_vec();
        build_flags.extend(extra.iter().map(|s| s.to_string()));
        let header = dir.join("quorvan_std.hpp");
        let mut text = String::from("// Generated by the build script: the precompiled standard headers.\n");
        for h in STD_HEADERS {
            text.push_str(&format!("#include <{}>\n", h));
        }
        let key = {
            let mut h = DefaultHasher::new();
            cxx.hash(&mut h);
            build_flags.hash(&mut h);
            version.hash(&mut h);
            text.hash(&mut h);
            h.finish().to_string()
        };
        let mut use_flags: Vec<String> = extra.iter().map(|s| s.to_string()).collect();
        use_flags.push("-include".into());
        use_flags.push(header.display().to_string());
        Some(PchPlan {
            cxx: cxx.to_string(),
            build_flags,
            pch: dir.join(format!("quorvan_std.hpp{}", suffix)),
            stamp: dir.join("quorvan_std.stamp"),
            header,
            text,
            key,
            use_flags,
        })
    }

    /// Whether the precompiled header there was built by this plan.
    fn is_current(&self) -> bool {
        fs::read_to_string(&self.stamp).ok().as_deref() == Some(self.key.as_str())
            && fs::read_to_string(&self.header).ok().as_deref() == Some(self.text.as_str())
            && self.pch.is_file()
    }

    /// Builds it (unless current); whether it can be used.
    fn build(&self) -> bool {
        if self.is_current() {
            return true;
        }
        let _ = fs::remove_file(&self.stamp);
        let _ = fs::remove_file(&self.pch);
        let dir = self.header.parent().unwrap_or(Path::new("."));
        if fs::create_dir_all(dir).is_err() {
            return false;
        }
        // The header is rewritten only when its text changes: objects that
        // loaded it list it among their dependencies.
        if fs::read_to_string(&self.header).ok().as_deref() != Some(self.text.as_str())
            && fs::write(&self.header, &self.text).is_err()
        {
            return false;
        }
        let built = Command::new(&self.cxx)
            .args(&self.build_flags)
            .arg("-x")
            .arg("c++-header")
            .arg(&self.header)
            .arg("-o")
            .arg(&self.pch)
            .output();
        match built {
            Ok(out) if out.status.success() => fs::write(&self.stamp, &self.key).is_ok(),
            _ => {
                let _ = fs::remove_file(&self.pch);
                false
            }
        }
    }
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

    // Only a checkout names the files from which git reads the revision; a
    // copy of the sources without `.git` declares nothing about git.
    match GitDirs::of(root) {
        Some(dirs) => dirs.watch_revision(),
        None => return NONE.to_string(),
    }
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

/// Where git keeps a checkout's state: `.git` itself, or the directory that a
/// `.git` file names (`gitdir: ...`, as a worktree or a submodule has), and
/// the directory of the refs that all worktrees share (`commondir`).
struct GitDirs {
    /// The `.git` file, when there is one.
    link: Option<PathBuf>,
    git: PathBuf,
    common: PathBuf,
}

impl GitDirs {
    fn of(root: &Path) -> Option<GitDirs> {
        let dot_git = root.join(".git");
        let (link, git) = if dot_git.is_dir() {
            (None, dot_git)
        } else {
            let text = fs::read_to_string(&dot_git).ok()?;
            let named = text.lines().next()?.strip_prefix("gitdir:")?.trim();
            let git = root.join(named);
            (Some(dot_git), git)
        };
        if !git.join("HEAD").is_file() {
            return None;
        }
        let common = match fs::read_to_string(git.join("commondir")) {
            Ok(text) => git.join(text.trim()),
            Err(_) => git.clone(),
        };
        Some(GitDirs { link, git, common })
    }

    /// Tells cargo to run the script again when the revision of `HEAD` may
    /// have changed. Every path named exists: cargo runs the script again on
    /// every build while a path it was told to watch is missing, and every
    /// crate that uses the macros is then built again too.
    fn watch_revision(&self) {
        let watch = |path: &Path| println!("cargo:rerun-if-changed={}", path.display());
        // The files below lie outside the checkout when `.git` is a file:
        // removing or rewriting it changes where the revision comes from.
        if let Some(link) = &self.link {
            watch(link);
        }
        let head = self.git.join("HEAD");
        watch(&head);
        let text = fs::read_to_string(&head).unwrap_or_default();
        let name = match text.trim().strip_prefix("ref:") {
            Some(name) => name.trim(),
            // A detached `HEAD` holds the revision itself.
            None => return,
        };
        // Refs of one worktree are kept in its own directory, the others in
        // the shared one.
        let per_worktree = ["refs/worktree/", "refs/bisect/", "refs/rewritten/"];
        let own = per_worktree.iter().any(|p| name.starts_with(p));
        let base = if own { &self.git } else { &self.common };
        let loose = base.join(name);
        if loose.is_file() {
            // It overrides whatever `packed-refs` says.
            watch(&loose);
            return;
        }
        // The branch is packed or has no commit yet: its revision is in
        // `packed-refs` if anywhere, and the next commit writes the loose
        // file, which changes the nearest directory on its path that
        // exists (the refs directory at the highest, never the whole `.git`).
        let packed = self.common.join("packed-refs");
        if packed.is_file() {
            watch(&packed);
        }
        let refs = base.join("refs");
        let mut dir = loose.parent();
        while let Some(d) = dir.filter(|d| d.starts_with(&refs)) {
            if d.is_dir() {
                watch(d);
                break;
            }
            dir = d.parent();
        }
    }
}
