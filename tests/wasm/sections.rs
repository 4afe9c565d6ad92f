//! Reads the contract sections of a WebAssembly module back and prints them, one line per entry:
//!
//!   spec function hello(to: symbol) -> symbol
//!   spec struct Point { x: u32, y: i64 }
//!   meta desc=wasm section check
//!   export func hello
//!
//! Every entry of "contractspecv0" and "contractmetav0" is decoded in full, and every export of
//! the export section is listed with its kind; lines follow the order of the module. A malformed
//! module or section exits with status 1 and a message on standard error.
//!
//! Usage: sections MODULE.wasm

use std::fmt::Write as _;
use std::process::exit;

// Type definitions nest through generic arguments; a hostile section must not exhaust the stack.
const MAX_DEPTH: u32 = 100;

struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

type Res<T> = Result<T, String>;

impl<'a> Reader<'a> {
    fn new(bytes: &'a [u8]) -> Self {
        Reader { bytes, pos: 0 }
    }

    fn at_end(&self) -> bool {
        self.pos == self.bytes.len()
    }

    fn take(&mut self, n: usize) -> Res<&'a [u8]> {
        let end = self.pos.checked_add(n).filter(|&e| e <= self.bytes.len());
        let end = end.ok_or_else(|| format!("input ends inside a value at offset {}", self.pos))?;
        let out = &self.bytes[self.pos..end];
        self.pos = end;
        Ok(out)
    }

    fn leb_u32(&mut self) -> Res<u32> {
        let mut v: u64 = 0;
        for shift in (0..35).step_by(7) {
            let b = self.take(1)?[0];
            v |= u64::from(b & 0x7f) << shift;
            if b & 0x80 == 0 {
                return u32::try_from(v).map_err(|_| "LEB128 value too large".to_string());
            }
        }
        Err("LEB128 value too long".into())
    }

    fn u32(&mut self) -> Res<u32> {
        let b = self.take(4)?;
        Ok(u32::from_be_bytes([b[0], b[1], b[2], b[3]]))
    }

    fn i32(&mut self) -> Res<i32> {
        Ok(self.u32()? as i32)
    }

    fn string(&mut self, max: u32) -> Res<String> {
        let len = self.u32()?;
        if len > max {
            return Err(format!("length {} over its bound {}", len, max));
        }
        let b = self.take(len as usize)?.to_vec();
        let pad = (4 - len as usize % 4) % 4;
        if self.take(pad)?.iter().any(|&x| x != 0) {
            return Err("non-zero padding".into());
        }
        String::from_utf8(b).map_err(|_| "text is not UTF-8".to_string())
    }

    fn count(&mut self, max: u32) -> Res<u32> {
        let n = self.u32()?;
        if n > max {
            return Err(format!("count {} over its bound {}", n, max));
        }
        Ok(n)
    }

    fn type_def(&mut self, depth: u32) -> Res<String> {
        if depth == 0 {
            return Err("type nested too deeply".into());
        }
        let d = depth - 1;
        let code = self.i32()?;
        Ok(match code {
            0 => "val".into(),
            1 => "bool".into(),
            2 => "void".into(),
            3 => "error".into(),
            4 => "u32".into(),
            5 => "i32".into(),
            6 => "u64".into(),
            7 => "i64".into(),
            8 => "timepoint".into(),
            9 => "duration".into(),
            10 => "u128".into(),
            11 => "i128".into(),
            12 => "u256".into(),
            13 => "i256".into(),
            14 => "bytes".into(),
            16 => "string".into(),
            17 => "symbol".into(),
            19 => "address".into(),
            1000 => format!("option<{}>", self.type_def(d)?),
            1001 => {
                let ok = self.type_def(d)?;
                format!("result<{}, {}>", ok, self.type_def(d)?)
            }
            1002 => format!("vec<{}>", self.type_def(d)?),
            1004 => {
                let k = self.type_def(d)?;
                format!("map<{}, {}>", k, self.type_def(d)?)
            }
            1005 => {
                let n = self.count(12)?;
                let mut parts = Vec::new();
                for _ in 0..n {
                    parts.push(self.type_def(d)?);
                }
                format!("({})", parts.join(", "))
            }
            1006 => format!("bytesn<{}>", self.u32()?),
            2000 => self.string(60)?,
            other => return Err(format!("unknown type code {}", other)),
        })
    }

    // One spec entry as one line.
    fn spec_entry(&mut self) -> Res<String> {
        let kind = self.i32()?;
        let mut line = String::new();
        match kind {
            0 => {
                let doc = self.string(1024)?;
                let name = self.string(32)?;
                let mut inputs = Vec::new();
                for _ in 0..self.count(10)? {
                    self.string(1024)?;
                    let n = self.string(30)?;
                    inputs.push(format!("{}: {}", n, self.type_def(MAX_DEPTH)?));
                }
                let mut outputs = Vec::new();
                for _ in 0..self.count(1)? {
                    outputs.push(self.type_def(MAX_DEPTH)?);
                }
                write!(line, "function {}({})", name, inputs.join(", ")).unwrap();
                if let Some(o) = outputs.first() {
                    write!(line, " -> {}", o).unwrap();
                }
                doc_suffix(&mut line, &doc);
            }
            1 => {
                let (doc, lib, name) = self.udt_head()?;
                let mut fields = Vec::new();
                for _ in 0..self.count(40)? {
                    self.string(1024)?;
                    let n = self.string(30)?;
                    fields.push(format!("{}: {}", n, self.type_def(MAX_DEPTH)?));
                }
                write!(line, "struct {}{} {{ {} }}", lib, name, fields.join(", ")).unwrap();
                doc_suffix(&mut line, &doc);
            }
            2 => {
                let (doc, lib, name) = self.udt_head()?;
                let mut cases = Vec::new();
                for _ in 0..self.count(50)? {
                    match self.i32()? {
                        0 => {
                            self.string(1024)?;
                            cases.push(self.string(60)?);
                        }
                        1 => {
                            self.string(1024)?;
                            let n = self.string(60)?;
                            let mut types = Vec::new();
                            for _ in 0..self.count(12)? {
                                types.push(self.type_def(MAX_DEPTH)?);
                            }
                            cases.push(format!("{}({})", n, types.join(", ")));
                        }
                        other => return Err(format!("unknown union case kind {}", other)),
                    }
                }
                write!(line, "union {}{} {{ {} }}", lib, name, cases.join(", ")).unwrap();
                doc_suffix(&mut line, &doc);
            }
            3 | 4 => {
                let (doc, lib, name) = self.udt_head()?;
                let mut cases = Vec::new();
                for _ in 0..self.count(50)? {
                    self.string(1024)?;
                    let n = self.string(60)?;
                    cases.push(format!("{} = {}", n, self.u32()?));
                }
                let what = if kind == 3 { "enum" } else { "error" };
                write!(line, "{} {}{} {{ {} }}", what, lib, name, cases.join(", ")).unwrap();
                doc_suffix(&mut line, &doc);
            }
            other => return Err(format!("unknown spec entry kind {}", other)),
        }
        Ok(line)
    }

    // doc, "lib::" (or nothing) and name of a user-defined type.
    fn udt_head(&mut self) -> Res<(String, String, String)> {
        let doc = self.string(1024)?;
        let lib = self.string(80)?;
        let name = self.string(60)?;
        let lib = if lib.is_empty() {
            lib
        } else {
            format!("{}::", lib)
        };
        Ok((doc, lib, name))
    }

    fn meta_entry(&mut self) -> Res<String> {
        let kind = self.i32()?;
        if kind != 0 {
            return Err(format!("unknown meta entry kind {}", kind));
        }
        let key = self.string(u32::MAX)?;
        let val = self.string(u32::MAX)?;
        Ok(format!("{}={}", key, val))
    }
}

fn doc_suffix(line: &mut String, doc: &str) {
    if !doc.is_empty() {
        write!(line, " // {:?}", doc).unwrap();
    }
}

const EXPORT_SECTION: u8 = 7;

// The export section, one line per export: its kind and name.
fn exports(body: &[u8]) -> Res<Vec<String>> {
    let mut r = Reader::new(body);
    let mut lines = Vec::new();
    for _ in 0..r.leb_u32()? {
        let len = r.leb_u32()? as usize;
        let name = String::from_utf8(r.take(len)?.to_vec())
            .map_err(|_| "export name is not UTF-8".to_string())?;
        let kind = match r.take(1)?[0] {
            0 => "func",
            1 => "table",
            2 => "memory",
            3 => "global",
            other => return Err(format!("unknown export kind {}", other)),
        };
        r.leb_u32()?;
        lines.push(format!("export {} {}", kind, name));
    }
    if !r.at_end() {
        return Err("stray bytes after the exports".into());
    }
    Ok(lines)
}

fn run(path: &str) -> Res<Vec<String>> {
    let bytes = std::fs::read(path).map_err(|e| format!("{}: {}", path, e))?;
    let mut r = Reader::new(&bytes);
    if r.take(8)? != b"\0asm\x01\0\0\0" {
        return Err("not a WebAssembly module (version 1)".into());
    }
    let mut lines = Vec::new();
    while !r.at_end() {
        let id = r.take(1)?[0];
        let size = r.leb_u32()? as usize;
        let body = r.take(size)?;
        if id == EXPORT_SECTION {
            lines.extend(exports(body)?);
            continue;
        }
        if id != 0 {
            continue;
        }
        let mut s = Reader::new(body);
        let name_len = s.leb_u32()? as usize;
        let name = String::from_utf8(s.take(name_len)?.to_vec())
            .map_err(|_| "custom section name is not UTF-8".to_string())?;
        let what = match name.as_str() {
            "contractspecv0" => "spec",
            "contractmetav0" => "meta",
            _ => continue,
        };
        while !s.at_end() {
            let start = s.pos;
            let entry = if what == "spec" {
                s.spec_entry()
            } else {
                s.meta_entry()
            };
            let entry = entry.map_err(|e| format!("{} at byte {}: {}", name, start, e))?;
            lines.push(format!("{} {}", what, entry));
        }
    }
    Ok(lines)
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    if args.len() != 2 {
        eprintln!("usage: {} MODULE.wasm", args[0]);
        exit(2);
    }
    match run(&args[1]) {
        Ok(lines) => {
            for l in lines {
                println!("{}", l);
            }
        }
        Err(e) => {
            eprintln!("error: {}", e);
            exit(1);
        }
    }
}
