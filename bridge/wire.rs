//! The bridge's half of the wire (toolkit/wire.hpp describes the layout):
//! encodes an invocation's token streams with span ids, and rebuilds the
//! core's answer, re-emitting referenced input trees whole. Neither direction
//! recurses: nesting lives in explicit stacks.

use proc_macro::{token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

pub const WIRE_VERSION: u8 = 1;

const END: u8 = 0;
const GROUP: u8 = 1;
const GROUP_LAST: u8 = GROUP + 3;
const IDENT: u8 = 5;
const PUNCT_ALONE: u8 = 6;
const PUNCT_JOINT: u8 = 7;
const LITERAL: u8 = 8;
const REF: u8 = 9;

const RESPONSE_TOKENS: u8 = 0;
const RESPONSE_PANIC: u8 = 1;

const FORM_VERBATIM: u8 = 0;
const FORM_STR: u8 = 1;
const FORM_BYTE_STR: u8 = 2;
const FORM_UNSUFFIXED: u8 = 3;
const FORM_SUFFIXED: u8 = 4;

fn delimiter_code(d: Delimiter) -> u8 {
    match d {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

fn put_varint(buf: &mut Vec<u8>, mut v: u64) {
    while v >= 0x80 {
        buf.push((v as u8) | 0x80);
        v >>= 7;
    }
    buf.push(v as u8);
}

fn put_bytes(buf: &mut Vec<u8>, b: &[u8]) {
    put_varint(buf, b.len() as u64);
    buf.extend_from_slice(b);
}

/// Writes `value`'s display text with its length in front, formatting
/// straight into the buffer (no string per token).
fn put_display(buf: &mut Vec<u8>, value: &dyn std::fmt::Display) {
    use std::io::Write;
    let start = buf.len();
    buf.push(0);
    write!(buf, "{}", value).expect("writing to a vector cannot fail");
    let len = buf.len() - start - 1;
    if len < 0x80 {
        buf[start] = len as u8;
    } else {
        let mut prefix = Vec::with_capacity(4);
        put_varint(&mut prefix, len as u64);
        buf.splice(start..start + 1, prefix);
    }
}

/// The input trees of one invocation, by id - 1 (preorder over arguments,
/// then item).
pub struct Inputs {
    trees: Vec<TokenTree>,
}

impl Inputs {
    /// No input trees.
    #[allow(dead_code)]
    pub fn empty() -> Inputs {
        Inputs { trees: Vec::new() }
    }
}

/// Writes a request for the macro at `index` of the table. Returns the bytes
/// and the input trees that the response may refer to.
pub fn encode_request(index: u8, manifest_dir: Option<&[u8]>, args: TokenStream, item: TokenStream) -> (Vec<u8>, Inputs) {
    let mut buf = Vec::with_capacity(4096);
    buf.push(WIRE_VERSION);
    buf.push(index);
    match manifest_dir {
        Some(dir) => {
            buf.push(1);
            put_bytes(&mut buf, dir);
        }
        None => buf.push(0),
    }
    let mut inputs = Inputs { trees: Vec::new() };
    encode_stream(&mut buf, args, &mut inputs);
    encode_stream(&mut buf, item, &mut inputs);
    (buf, inputs)
}

fn encode_stream(buf: &mut Vec<u8>, stream: TokenStream, inputs: &mut Inputs) {
    let iter = stream.into_iter();
    put_varint(buf, iter.size_hint().0 as u64);
    let mut stack: Vec<token_stream::IntoIter> = vec![iter];
    loop {
        let next = match stack.last_mut() {
            Some(it) => it.next(),
            None => return,
        };
        let tt = match next {
            Some(tt) => tt,
            None => {
                buf.push(END);
                stack.pop();
                continue;
            }
        };
        match &tt {
            TokenTree::Group(g) => {
                buf.push(GROUP + delimiter_code(g.delimiter()));
                let iter = g.stream().into_iter();
                put_varint(buf, iter.size_hint().0 as u64);
                stack.push(iter);
            }
            TokenTree::Ident(i) => {
                buf.push(IDENT);
                put_display(buf, i);
            }
            TokenTree::Punct(p) => {
                buf.push(if p.spacing() == Spacing::Joint { PUNCT_JOINT } else { PUNCT_ALONE });
                buf.push(p.as_char() as u8);
            }
            TokenTree::Literal(l) => {
                buf.push(LITERAL);
                put_display(buf, l);
            }
        }
        inputs.trees.push(tt);
    }
}

struct Reader<'a> {
    bytes: &'a [u8],
    pos: usize,
}

type WireResult<T> = Result<T, String>;

fn malformed<T>(what: &str) -> WireResult<T> {
    Err(format!("malformed response from the macro core: {}", what))
}

impl<'a> Reader<'a> {
    fn byte(&mut self) -> WireResult<u8> {
        match self.bytes.get(self.pos) {
            Some(&b) => {
                self.pos += 1;
                Ok(b)
            }
            None => malformed("unexpected end"),
        }
    }

    fn varint(&mut self) -> WireResult<u64> {
        let mut v = 0u64;
        let mut shift = 0;
        while shift < 64 {
            let b = self.byte()?;
            v |= u64::from(b & 0x7f) << shift;
            if b & 0x80 == 0 {
                return Ok(v);
            }
            shift += 7;
        }
        malformed("varint too long")
    }

    fn bytes(&mut self) -> WireResult<&'a [u8]> {
        let n = self.varint()?;
        let rest = self.bytes.len() - self.pos;
        if n > rest as u64 {
            return malformed("length past the end");
        }
        let s = &self.bytes[self.pos..self.pos + n as usize];
        self.pos += n as usize;
        Ok(s)
    }

    /// A count hint, capped by the bytes left.
    fn count(&mut self) -> WireResult<usize> {
        let n = self.varint()?;
        Ok(n.min((self.bytes.len() - self.pos) as u64) as usize)
    }

    fn str(&mut self) -> WireResult<&'a str> {
        std::str::from_utf8(self.bytes()?).or_else(|_| malformed("text is not UTF-8"))
    }
}

/// Marks an output span id as located at the input token of the other bits.
const LOCATED_AT: u64 = 1 << 31;

struct Spans<'a> {
    inputs: &'a Inputs,
    call_site: Option<Span>,
}

impl<'a> Spans<'a> {
    fn get(&mut self, id: u64) -> WireResult<Span> {
        // The call site's resolution at an input token's location: names in
        // such tokens resolve as the macro's own, errors stand at the token.
        if id & LOCATED_AT != 0 {
            let at = self.get(id & !LOCATED_AT)?;
            return Ok(Span::call_site().located_at(at));
        }
        if id == 0 {
            return Ok(*self.call_site.get_or_insert_with(Span::call_site));
        }
        match self.inputs.trees.get((id - 1) as usize) {
            Some(t) => Ok(t.span()),
            None => malformed("span id of no input token"),
        }
    }
}

/// What the core answered.
pub enum Response {
    Tokens(TokenStream),
    Panic(String),
}

/// Reads a response. Malformed bytes are an error naming the problem.
pub fn decode_response(bytes: &[u8], inputs: &Inputs) -> WireResult<Response> {
    let mut r = Reader { bytes, pos: 0 };
    match r.byte()? {
        RESPONSE_PANIC => {
            let msg = String::from_utf8_lossy(r.bytes()?).into_owned();
            Ok(Response::Panic(msg))
        }
        RESPONSE_TOKENS => {
            let mut spans = Spans { inputs, call_site: None };
            let tokens = decode_tokens(&mut r, &mut spans)?;
            if r.pos != bytes.len() {
                return malformed("trailing bytes");
            }
            Ok(Response::Tokens(tokens))
        }
        _ => malformed("unknown response kind"),
    }
}

fn decode_tokens(r: &mut Reader, spans: &mut Spans) -> WireResult<TokenStream> {
    struct Frame {
        delimiter: Delimiter,
        span: Span,
        content: Vec<TokenTree>,
    }
    let mut stack: Vec<Frame> = Vec::new();
    let mut top: Vec<TokenTree> = Vec::with_capacity(r.count()?);
    loop {
        let tag = r.byte()?;
        let tree = match tag {
            END => match stack.pop() {
                None => return Ok(top.into_iter().collect()),
                Some(f) => {
                    let mut g = Group::new(f.delimiter, f.content.into_iter().collect());
                    g.set_span(f.span);
                    TokenTree::Group(g)
                }
            },
            REF => {
                let id = r.varint()?;
                match id.checked_sub(1).and_then(|i| spans.inputs.trees.get(i as usize)) {
                    Some(t) => t.clone(),
                    None => return malformed("reference to no input tree"),
                }
            }
            // A range pattern, not a guard calling `contains`: Cargo builds
            // macros without optimisation by default, and this runs per token.
            GROUP..=GROUP_LAST => {
                let delimiter = match tag - GROUP {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    _ => Delimiter::None,
                };
                let span = spans.get(r.varint()?)?;
                let content = Vec::with_capacity(r.count()?);
                stack.push(Frame { delimiter, span, content });
                continue;
            }
            IDENT => {
                let span = spans.get(r.varint()?)?;
                let text = r.str()?;
                TokenTree::Ident(match text.strip_prefix("r#") {
                    Some(raw) => Ident::new_raw(raw, span),
                    None => Ident::new(text, span),
                })
            }
            PUNCT_ALONE | PUNCT_JOINT => {
                let span = spans.get(r.varint()?)?;
                let spacing = if tag == PUNCT_JOINT { Spacing::Joint } else { Spacing::Alone };
                let mut p = Punct::new(r.byte()? as char, spacing);
                p.set_span(span);
                TokenTree::Punct(p)
            }
            LITERAL => {
                let form = r.byte()?;
                let span = spans.get(r.varint()?)?;
                let mut lit = match form {
                    FORM_STR => Literal::string(r.str()?),
                    FORM_BYTE_STR => Literal::byte_string(r.bytes()?),
                    FORM_UNSUFFIXED => {
                        let digits = r.str()?;
                        match digits.parse::<u128>() {
                            Ok(v) => Literal::u128_unsuffixed(v),
                            Err(_) => return Err(format!("the macro core built an invalid integer `{}`", digits)),
                        }
                    }
                    FORM_SUFFIXED => {
                        let text = r.str()?;
                        let suffix = r.str()?;
                        suffixed_literal(text, suffix)?
                    }
                    FORM_VERBATIM => verbatim_literal(r.str()?)?,
                    _ => return malformed("unknown literal form"),
                };
                lit.set_span(span);
                TokenTree::Literal(lit)
            }
            _ => return malformed("unknown token tag"),
        };
        match stack.last_mut() {
            Some(f) => f.content.push(tree),
            None => top.push(tree),
        }
    }
}

fn verbatim_literal(text: &str) -> WireResult<Literal> {
    text.parse::<Literal>().map_err(|_| format!("the macro core built an invalid literal `{}`", text))
}

fn suffixed_literal(text: &str, suffix: &str) -> WireResult<Literal> {
    let digits = match text.strip_suffix(suffix) {
        Some(d) if !d.is_empty() => d,
        _ => return verbatim_literal(text),
    };
    macro_rules! typed {
        ($($suffix:literal => $ty:ty, $ctor:ident;)*) => {
            match suffix {
                $($suffix => match digits.parse::<$ty>() {
                    Ok(v) => Ok(Literal::$ctor(v)),
                    Err(_) => verbatim_literal(text),
                },)*
                _ => verbatim_literal(text),
            }
        };
    }
    typed! {
        "u8" => u8, u8_suffixed;
        "u16" => u16, u16_suffixed;
        "u32" => u32, u32_suffixed;
        "u64" => u64, u64_suffixed;
        "u128" => u128, u128_suffixed;
        "usize" => usize, usize_suffixed;
        "i8" => i8, i8_suffixed;
        "i16" => i16, i16_suffixed;
        "i32" => i32, i32_suffixed;
        "i64" => i64, i64_suffixed;
        "i128" => i128, i128_suffixed;
        "isize" => isize, isize_suffixed;
    }
}
