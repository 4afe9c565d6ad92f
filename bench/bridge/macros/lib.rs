//! Three macros over the same input, each timing its own work over several
//! runs and printing the best run per token on stderr:
//! - `rust_rebuild!`: pure Rust, rebuilds every token (new idents from their
//!   text, new puncts, literals re-read from their text, new groups);
//! - `bridge_rebuild!`: the bridge's wire to the core and back, the core
//!   answering with every token written out;
//! - `bridge_splice!`: the same, the core answering with its input by
//!   reference (what a macro that re-emits its item does).
//! Each expands to nothing. `breakdown!` times the parts of the bridge's
//! round trip.

extern crate proc_macro;

#[allow(dead_code)]
#[path = "../../../bridge/wire.rs"]
mod wire;

use proc_macro::{token_stream, Group, Ident, Literal, Punct, TokenStream, TokenTree};
use std::time::{Duration, Instant};

const RUNS: usize = 15;

extern "C" {
    fn quorvan_macros_expand(request: *const u8, len: usize, response_len: *mut usize) -> *mut u8;
    fn quorvan_bench_roundtrip(request: *const u8, len: usize, response_len: *mut usize, rebuild: i32) -> *mut u8;
}

fn count(stream: &TokenStream) -> usize {
    let mut n = 0;
    let mut stack: Vec<token_stream::IntoIter> = vec![stream.clone().into_iter()];
    while let Some(it) = stack.last_mut() {
        match it.next() {
            None => {
                stack.pop();
            }
            Some(TokenTree::Group(g)) => {
                n += 1;
                stack.push(g.stream().into_iter());
            }
            Some(_) => n += 1,
        }
    }
    n
}

fn time(name: &str, input: TokenStream, f: impl Fn(TokenStream) -> TokenStream) -> TokenStream {
    let tokens = count(&input);
    let mut best = Duration::MAX;
    let mut total = Duration::ZERO;
    for _ in 0..RUNS {
        let copy = input.clone();
        let start = Instant::now();
        let out = f(copy);
        let took = start.elapsed();
        drop(out);
        best = best.min(took);
        total += took;
    }
    eprintln!(
        "bench {:<15} {:>7} tokens  best {:>8.1} ns/token  mean {:>8.1} ns/token",
        name,
        tokens,
        best.as_nanos() as f64 / tokens as f64,
        total.as_nanos() as f64 / (RUNS * tokens) as f64
    );
    TokenStream::new()
}

fn rebuild(stream: TokenStream) -> TokenStream {
    struct Frame {
        iter: token_stream::IntoIter,
        group: Option<Group>,
        out: Vec<TokenTree>,
    }
    let mut stack = vec![Frame { iter: stream.into_iter(), group: None, out: Vec::new() }];
    loop {
        let next = stack.last_mut().unwrap().iter.next();
        match next {
            None => {
                let f = stack.pop().unwrap();
                let content: TokenStream = f.out.into_iter().collect();
                match (f.group, stack.last_mut()) {
                    (Some(g), Some(parent)) => {
                        let mut ng = Group::new(g.delimiter(), content);
                        ng.set_span(g.span());
                        parent.out.push(TokenTree::Group(ng));
                    }
                    _ => return content,
                }
            }
            Some(TokenTree::Group(g)) => {
                let iter = g.stream().into_iter();
                stack.push(Frame { iter, group: Some(g), out: Vec::new() });
            }
            Some(tt) => {
                let rebuilt = match tt {
                    TokenTree::Ident(i) => TokenTree::Ident(Ident::new(&i.to_string(), i.span())),
                    TokenTree::Punct(p) => {
                        let mut np = Punct::new(p.as_char(), p.spacing());
                        np.set_span(p.span());
                        TokenTree::Punct(np)
                    }
                    TokenTree::Literal(l) => {
                        let mut nl: Literal = l.to_string().parse().unwrap();
                        nl.set_span(l.span());
                        TokenTree::Literal(nl)
                    }
                    TokenTree::Group(_) => unreachable!(),
                };
                stack.last_mut().unwrap().out.push(rebuilt);
            }
        }
    }
}

fn bridge(input: TokenStream, rebuild: bool) -> TokenStream {
    let (request, inputs) = wire::encode_request(0, None, TokenStream::new(), input);
    let mut len = 0usize;
    let ptr = unsafe { quorvan_bench_roundtrip(request.as_ptr(), request.len(), &mut len, rebuild as i32) };
    let bytes = unsafe { std::slice::from_raw_parts(ptr, len) };
    let decoded = wire::decode_response(bytes, &inputs);
    unsafe { libc_free(ptr) };
    match decoded {
        Ok(wire::Response::Tokens(t)) => t,
        Ok(wire::Response::Panic(m)) => panic!("{}", m),
        Err(m) => panic!("{}", m),
    }
}

extern "C" {
    #[link_name = "free"]
    fn libc_free(p: *mut u8);
}

#[proc_macro]
pub fn rust_rebuild(input: TokenStream) -> TokenStream {
    time("rust_rebuild", input, rebuild)
}

#[proc_macro]
pub fn bridge_rebuild(input: TokenStream) -> TokenStream {
    time("bridge_rebuild", input, |t| bridge(t, true))
}

#[proc_macro]
pub fn bridge_splice(input: TokenStream) -> TokenStream {
    time("bridge_splice", input, |t| bridge(t, false))
}

/// Checks that the bridge keeps what it is given: the output of a full
/// rebuild through the core, then re-emitted, must behave as the input.
#[proc_macro]
pub fn bridge_echo_rebuilt(input: TokenStream) -> TokenStream {
    bridge(input, true)
}

/// The same with the core answering by reference.
#[proc_macro]
pub fn bridge_echo(input: TokenStream) -> TokenStream {
    bridge(input, false)
}

/// Where the bridge's time goes: walking the input alone, walking it with
/// every identifier's text, encoding the request, and encoding plus the
/// core's decode and full re-encode.
#[proc_macro]
pub fn breakdown(input: TokenStream) -> TokenStream {
    time("iterate", input.clone(), |t| { let _ = count(&t); TokenStream::new() });
    time("iter+tostring", input.clone(), |t| {
        let mut stack: Vec<token_stream::IntoIter> = vec![t.into_iter()];
        let mut n = 0usize;
        while let Some(it) = stack.last_mut() {
            match it.next() {
                None => { stack.pop(); }
                Some(TokenTree::Group(g)) => stack.push(g.stream().into_iter()),
                Some(TokenTree::Ident(i)) => n += i.to_string().len(),
                Some(_) => {}
            }
        }
        assert!(n > 0);
        TokenStream::new()
    });
    time("encode", input.clone(), |t| { let _ = wire::encode_request(0, None, TokenStream::new(), t); TokenStream::new() });
    time("encode+core", input.clone(), |t| {
        let (request, _inputs) = wire::encode_request(0, None, TokenStream::new(), t);
        let mut len = 0usize;
        let ptr = unsafe { quorvan_bench_roundtrip(request.as_ptr(), request.len(), &mut len, 1) };
        unsafe { libc_free(ptr) };
        TokenStream::new()
    });
    TokenStream::new()
}

/// The macro of the table that an item's attribute names, by its index.
fn table_index(name: &str) -> Option<u8> {
    const TABLE: [&str; 12] = [
        "internal_symbol_short", "symbol_short", "contractspecfn", "contract", "contractimpl",
        "contractmetabuiltin", "contractmeta", "contracttype", "contracterror", "contractfile",
        "contractclient", "contractimport",
    ];
    TABLE.iter().position(|n| *n == name).map(|i| i as u8)
}

/// One attribute-macro invocation taken from the benchmark's input.
struct Invocation {
    index: u8,
    args: TokenStream,
    item: TokenStream,
}

/// Splits `#[name(args)] item` after `#[name(args)] item` ...: other
/// attributes (doc comments) belong to the item, as the compiler hands them
/// to an attribute macro; an item ends with its first brace group or `;` at
/// top level.
fn invocations(input: TokenStream) -> Vec<Invocation> {
    let mut out = Vec::new();
    let mut iter = input.into_iter().peekable();
    while iter.peek().is_some() {
        let mut item: Vec<TokenTree> = Vec::new();
        let mut invocation = None;
        while let Some(TokenTree::Punct(p)) = iter.peek() {
            if p.as_char() != '#' {
                break;
            }
            let hash = iter.next().unwrap();
            let group = match iter.next() {
                Some(TokenTree::Group(g)) => g,
                _ => panic!("expected `[...]` after `#`"),
            };
            let mut attr = group.stream().into_iter();
            let name = match attr.next() {
                Some(TokenTree::Ident(i)) => i.to_string(),
                _ => panic!("expected an attribute name"),
            };
            match table_index(&name) {
                Some(index) if invocation.is_none() => {
                    let args = match attr.next() {
                        Some(TokenTree::Group(g)) => g.stream(),
                        None => TokenStream::new(),
                        Some(other) => panic!("unexpected `{}` in the attribute", other),
                    };
                    invocation = Some((index, args));
                }
                _ => {
                    item.push(hash);
                    item.push(TokenTree::Group(group));
                }
            }
        }
        let (index, args) = invocation.expect("expected `#[macro]` before each item");
        while let Some(tt) = iter.next() {
            let end = match &tt {
                TokenTree::Group(g) => g.delimiter() == proc_macro::Delimiter::Brace,
                TokenTree::Punct(p) => p.as_char() == ';',
                _ => false,
            };
            item.push(tt);
            if end {
                break;
            }
        }
        out.push(Invocation { index, args, item: item.into_iter().collect() });
    }
    out
}

fn has_compile_error(stream: &TokenStream) -> bool {
    let mut stack: Vec<token_stream::IntoIter> = vec![stream.clone().into_iter()];
    while let Some(it) = stack.last_mut() {
        match it.next() {
            None => {
                stack.pop();
            }
            Some(TokenTree::Group(g)) => stack.push(g.stream().into_iter()),
            Some(TokenTree::Ident(i)) if i.to_string() == "compile_error" => return true,
            Some(_) => {}
        }
    }
    false
}

/// Expands every `#[macro] item` of its input as the macro crate does, and
/// prints where the time goes: the bridge encoding the request (Rust), the
/// core (decode, parse, derive, encode), and the bridge building the answer
/// as the compiler's tokens (Rust). Best of RUNS runs of the whole input.
/// Expands to nothing.
#[proc_macro]
pub fn expand_share(input: TokenStream) -> TokenStream {
    let invs = invocations(input);
    let tokens: usize = invs.iter().map(|i| count(&i.args) + count(&i.item)).sum();
    let mut best = [Duration::MAX; 4];
    let mut out_tokens = 0usize;
    let mut failed = 0usize;
    for run in 0..RUNS {
        let mut t = [Duration::ZERO; 3];
        for inv in &invs {
            let start = Instant::now();
            let (request, inputs) = wire::encode_request(inv.index, None, inv.args.clone(), inv.item.clone());
            let encoded = Instant::now();
            let mut len = 0usize;
            let ptr = unsafe { quorvan_macros_expand(request.as_ptr(), request.len(), &mut len) };
            let cored = Instant::now();
            let bytes = unsafe { std::slice::from_raw_parts(ptr, len) };
            let out = match wire::decode_response(bytes, &inputs) {
                Ok(wire::Response::Tokens(t)) => t,
                Ok(wire::Response::Panic(m)) => panic!("{}", m),
                Err(m) => panic!("{}", m),
            };
            let decoded = Instant::now();
            unsafe { libc_free(ptr) };
            t[0] += encoded - start;
            t[1] += cored - encoded;
            t[2] += decoded - cored;
            if run == 0 {
                failed += has_compile_error(&out) as usize;
                out_tokens += count(&out);
            }
            drop(out);
        }
        let whole = t[0] + t[1] + t[2];
        if whole < best[3] {
            best = [t[0], t[1], t[2], whole];
        }
    }
    if failed > 0 {
        eprintln!("bench warning: {} of {} items expanded to compile errors", failed, invs.len());
    }
    let us = |d: Duration| d.as_secs_f64() * 1e6;
    eprintln!(
        "bench expand_share {} items, {} tokens in, {} tokens out: whole {:.0} us = encode {:.0} us + core {:.0} us + build {:.0} us; core share {:.1} %",
        invs.len(),
        tokens,
        out_tokens,
        us(best[3]),
        us(best[0]),
        us(best[1]),
        us(best[2]),
        100.0 * best[1].as_secs_f64() / best[3].as_secs_f64()
    );
    TokenStream::new()
}
