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
