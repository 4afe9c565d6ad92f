//! The SDK's value types: thin typed handles to host values.

use core::cmp::Ordering;
use core::fmt;
use core::marker::PhantomData;

use crate::convert::{val_to_scval, Depth};
use crate::env::{Env, EnvBase, Obj};
use crate::{ConversionError, Repr, TryFromVal, TryIntoVal, Val, SYMBOL_SMALL_TAG};

fn debug_val(env: &Env, v: Val, f: &mut fmt::Formatter<'_>) -> fmt::Result {
    match val_to_scval(env, v, &mut Depth::default()) {
        Ok(x) => write!(f, "{:?}", x),
        Err(_) => write!(f, "{:?}", v),
    }
}

fn equal(env: &Env, a: Val, b: Val) -> bool {
    env.compare(a, b) == Ok(Ordering::Equal)
}

// Content order of two values of one typed handle, which always name readable objects.
fn order(env: &Env, a: Val, b: Val) -> Ordering {
    env.compare(a, b)
        .expect("a typed handle names a readable value")
}

// Equality and order by content, and the debug form of the XDR value, for a typed handle.
macro_rules! content_traits {
    ([$($g:tt)*] $t:ty) => {
        impl<$($g)*> PartialEq for $t {
            fn eq(&self, other: &Self) -> bool {
                equal(&self.env, self.val, other.val)
            }
        }

        impl<$($g)*> Eq for $t {}

        impl<$($g)*> PartialOrd for $t {
            fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
                Some(self.cmp(other))
            }
        }

        impl<$($g)*> Ord for $t {
            fn cmp(&self, other: &Self) -> Ordering {
                order(&self.env, self.val, other.val)
            }
        }

        impl<$($g)*> fmt::Debug for $t {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                debug_val(&self.env, self.val, f)
            }
        }
    };
}

/// The text of a small symbol value.
pub(crate) fn symbol_text_small(raw: u64) -> std::vec::Vec<u8> {
    let mut body = raw >> 8;
    let mut out = std::vec::Vec::new();
    while body != 0 {
        let code = (body & 63) as u8;
        out.push(match code {
            1 => b'_',
            2..=11 => b'0' + (code - 2),
            12..=37 => b'A' + (code - 12),
            _ => b'a' + (code - 38),
        });
        body >>= 6;
    }
    out.reverse();
    out
}

/// A symbol: a name of `_`, digits and ASCII letters, at most 32 bytes. Up to 9 bytes it is held
/// inline; longer ones are objects of an environment, interned so equal texts are equal values.
#[derive(Clone)]
pub struct Symbol {
    env: Option<Env>,
    val: Val,
}

impl Symbol {
    /// The small-symbol value of `s` (at most 9 valid characters), computed at compile time.
    pub const fn short(s: &str) -> Symbol {
        let b = s.as_bytes();
        if b.len() > 9 {
            panic!("short symbol longer than 9 characters");
        }
        let mut v: u64 = 0;
        let mut i = 0;
        while i < b.len() {
            let c = b[i];
            let code = match c {
                b'_' => 1,
                b'0'..=b'9' => 2 + (c - b'0') as u64,
                b'A'..=b'Z' => 12 + (c - b'A') as u64,
                b'a'..=b'z' => 38 + (c - b'a') as u64,
                _ => panic!("invalid character in symbol"),
            };
            v = (v << 6) | code;
            i += 1;
        }
        Symbol {
            env: None,
            val: Val(Repr::SmallSymbol((v << 8) | SYMBOL_SMALL_TAG)),
        }
    }

    /// The symbol of `s` in `env`; an invalid text panics.
    pub fn new(env: &Env, s: &str) -> Symbol {
        match Symbol::try_from_val(env, &s) {
            Ok(sym) => sym,
            Err(_) => panic!("invalid symbol {:?}", s),
        }
    }

    /// The raw 64-bit value of a small symbol; `None` for a long one.
    pub const fn to_raw(&self) -> Option<u64> {
        match self.val.0 {
            Repr::SmallSymbol(raw) => Some(raw),
            _ => None,
        }
    }

    /// The symbol as a host value.
    pub fn to_val(&self) -> Val {
        self.val
    }

    /// The symbol as a host value, for host operations that take a symbol.
    pub fn to_symbol_val(&self) -> Val {
        self.val
    }

    pub(crate) fn env(&self) -> Option<&Env> {
        self.env.as_ref()
    }

    pub(crate) fn from_val_unchecked(env: &Env, val: Val) -> Symbol {
        Symbol {
            env: Some(env.clone()),
            val,
        }
    }
}

impl Symbol {
    // The text; a long symbol always carries the environment that holds it.
    fn text(&self) -> std::vec::Vec<u8> {
        match (self.val.0, &self.env) {
            (Repr::SmallSymbol(raw), _) => symbol_text_small(raw),
            (_, Some(env)) => env.symbol_bytes(self.val).unwrap_or_default(),
            _ => std::vec::Vec::new(),
        }
    }
}

// Long symbols are interned, so equal texts are equal values within one environment.
impl PartialEq for Symbol {
    fn eq(&self, other: &Symbol) -> bool {
        self.val == other.val
    }
}

impl Eq for Symbol {}

impl PartialOrd for Symbol {
    fn partial_cmp(&self, other: &Symbol) -> Option<Ordering> {
        Some(self.cmp(other))
    }
}

impl Ord for Symbol {
    fn cmp(&self, other: &Symbol) -> Ordering {
        if self.val == other.val {
            Ordering::Equal
        } else {
            self.text().cmp(&other.text())
        }
    }
}

impl fmt::Debug for Symbol {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            f,
            "Symbol({})",
            std::string::String::from_utf8_lossy(&self.text())
        )
    }
}

impl TryFromVal<Env, &str> for Symbol {
    type Error = ConversionError;
    fn try_from_val(env: &Env, s: &&str) -> Result<Self, ConversionError> {
        let val = env.symbol_from_bytes(s.as_bytes())?;
        Ok(Symbol {
            env: Some(env.clone()),
            val,
        })
    }
}

// A typed handle to a host object of one kind, with content equality and a readable debug form.
macro_rules! object_type {
    ($(#[$doc:meta])* $name:ident) => {
        $(#[$doc])*
        #[derive(Clone)]
        pub struct $name {
            env: Env,
            val: Val,
        }

        impl $name {
            /// The value as a host value.
            pub fn to_val(&self) -> Val {
                self.val
            }

            /// The environment that holds the value.
            pub fn env(&self) -> &Env {
                &self.env
            }

            pub(crate) fn from_parts(env: &Env, val: Val) -> Self {
                $name { env: env.clone(), val }
            }
        }

        content_traits!([] $name);
    };
}

object_type!(
    /// The address of an account or a contract.
    Address
);
object_type!(
    /// A byte string.
    Bytes
);
object_type!(
    /// A text string.
    String
);
object_type!(
    /// An unsigned 256-bit integer.
    U256
);
object_type!(
    /// A signed 256-bit integer.
    I256
);

impl Address {
    pub(crate) fn from_id(env: &Env, id: [u8; 32]) -> Address {
        Address::from_parts(env, env.add_object(Obj::Address(id)))
    }

    /// A fresh account address, for tests.
    pub fn generate(env: &Env) -> Address {
        let id = env.next_address_id(0);
        Address::from_id(env, id)
    }

    /// The 32-byte identifier.
    pub fn id(&self) -> [u8; 32] {
        match self.env.object(self.val) {
            Ok(Obj::Address(id)) => id,
            _ => unreachable!("an Address always names an address object"),
        }
    }
}

impl Bytes {
    /// A byte string holding `b`.
    pub fn from_slice(env: &Env, b: &[u8]) -> Bytes {
        Bytes::from_parts(env, env.add_object(Obj::Bytes(b.to_vec())))
    }

    /// The bytes.
    pub fn to_alloc_vec(&self) -> std::vec::Vec<u8> {
        match self.env.object(self.val) {
            Ok(Obj::Bytes(b)) => b,
            _ => unreachable!("a Bytes always names a bytes object"),
        }
    }

    /// The number of bytes.
    pub fn len(&self) -> u32 {
        self.to_alloc_vec().len() as u32
    }

    /// True when there are no bytes.
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }
}

impl String {
    /// A string holding `s`.
    pub fn from_str(env: &Env, s: &str) -> String {
        String::from_parts(env, env.add_object(Obj::String(s.as_bytes().to_vec())))
    }

    /// The string's bytes.
    pub fn to_bytes(&self) -> std::vec::Vec<u8> {
        match self.env.object(self.val) {
            Ok(Obj::String(b)) => b,
            _ => unreachable!("a String always names a string object"),
        }
    }
}

impl U256 {
    /// The value of `v`.
    pub fn from_u128(env: &Env, v: u128) -> U256 {
        let mut b = [0u8; 32];
        b[16..].copy_from_slice(&v.to_be_bytes());
        U256::from_parts(env, env.add_object(Obj::U256(b)))
    }

    /// The value, when it fits in 128 bits.
    pub fn to_u128(&self) -> Option<u128> {
        match self.env.object(self.val) {
            Ok(Obj::U256(b)) if b[..16].iter().all(|&x| x == 0) => {
                let mut lo = [0u8; 16];
                lo.copy_from_slice(&b[16..]);
                Some(u128::from_be_bytes(lo))
            }
            _ => None,
        }
    }
}

impl I256 {
    /// The value of `v`.
    pub fn from_i128(env: &Env, v: i128) -> I256 {
        let fill = if v < 0 { 0xff } else { 0 };
        let mut b = [fill; 32];
        b[16..].copy_from_slice(&v.to_be_bytes());
        I256::from_parts(env, env.add_object(Obj::I256(b)))
    }

    /// The value, when it fits in 128 bits.
    pub fn to_i128(&self) -> Option<i128> {
        match self.env.object(self.val) {
            Ok(Obj::I256(b)) => {
                let mut lo = [0u8; 16];
                lo.copy_from_slice(&b[16..]);
                let v = i128::from_be_bytes(lo);
                let fill = if v < 0 { 0xff } else { 0 };
                if b[..16].iter().all(|&x| x == fill) {
                    Some(v)
                } else {
                    None
                }
            }
            _ => None,
        }
    }
}

/// A byte string of exactly `N` bytes.
#[derive(Clone, PartialEq, Eq, PartialOrd, Ord)]
pub struct BytesN<const N: usize>(Bytes);

impl<const N: usize> BytesN<N> {
    /// The byte string holding `b`.
    pub fn from_array(env: &Env, b: &[u8; N]) -> BytesN<N> {
        BytesN(Bytes::from_slice(env, b))
    }

    /// The bytes.
    pub fn to_array(&self) -> [u8; N] {
        let mut out = [0u8; N];
        out.copy_from_slice(&self.0.to_alloc_vec());
        out
    }

    /// The value as a host value.
    pub fn to_val(&self) -> Val {
        self.0.to_val()
    }

    pub(crate) fn env(&self) -> &Env {
        self.0.env()
    }

    /// The byte string, when it has exactly `N` bytes.
    pub(crate) fn try_from_bytes(b: Bytes) -> Option<Self> {
        if b.len() as usize == N {
            Some(BytesN(b))
        } else {
            None
        }
    }
}

impl<const N: usize> fmt::Debug for BytesN<N> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        self.0.fmt(f)
    }
}

/// A digest of `N` bytes made by a secure hash function. Contracts only receive one (the payload
/// of `__check_auth`); it converts from a host value as `BytesN<N>` does.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Hash<const N: usize>(pub(crate) BytesN<N>);

impl<const N: usize> Hash<N> {
    /// The digest's bytes.
    pub fn to_bytes(&self) -> BytesN<N> {
        self.0.clone()
    }

    /// The digest's bytes as an array.
    pub fn to_array(&self) -> [u8; N] {
        self.0.to_array()
    }
}

/// A point in time, in seconds since the Unix epoch.
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Timepoint(pub(crate) u64);

impl Timepoint {
    /// The point `seconds` after the epoch.
    pub fn from_unix(_env: &Env, seconds: u64) -> Timepoint {
        Timepoint(seconds)
    }

    /// Seconds since the epoch.
    pub fn to_unix(&self) -> u64 {
        self.0
    }
}

/// A span of time in seconds.
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Duration(pub(crate) u64);

impl Duration {
    /// A span of `seconds`.
    pub fn from_seconds(_env: &Env, seconds: u64) -> Duration {
        Duration(seconds)
    }

    /// The span in seconds.
    pub fn to_seconds(&self) -> u64 {
        self.0
    }
}

/// A host vector whose elements convert to `T`.
pub struct Vec<T> {
    env: Env,
    val: Val,
    _t: PhantomData<T>,
}

impl<T> Clone for Vec<T> {
    fn clone(&self) -> Self {
        Vec {
            env: self.env.clone(),
            val: self.val,
            _t: PhantomData,
        }
    }
}

content_traits!([T] Vec<T>);

impl<T> Vec<T> {
    /// An empty vector.
    pub fn new(env: &Env) -> Vec<T> {
        let obj = env.vec_new_from_slice(&[]).expect("empty vector");
        Vec {
            env: env.clone(),
            val: obj.into(),
            _t: PhantomData,
        }
    }

    /// The vector as a host value.
    pub fn to_val(&self) -> Val {
        self.val
    }

    /// The environment that holds the vector.
    pub fn env(&self) -> &Env {
        &self.env
    }

    pub(crate) fn from_parts(env: &Env, val: Val) -> Self {
        Vec {
            env: env.clone(),
            val,
            _t: PhantomData,
        }
    }

    fn items(&self) -> std::vec::Vec<Val> {
        self.env
            .vec_items(self.val)
            .expect("a Vec always names a vector object")
    }

    /// The number of elements.
    pub fn len(&self) -> u32 {
        self.items().len() as u32
    }

    /// True when there are no elements.
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// The elements, each converted to `T` as it is reached.
    pub fn try_iter(&self) -> VecTryIter<T> {
        VecTryIter {
            env: self.env.clone(),
            items: self.items(),
            pos: 0,
            _t: PhantomData,
        }
    }
}

impl<T> Vec<T>
where
    T: TryFromVal<Env, Val> + TryIntoVal<Env, Val>,
{
    /// A vector of `items`.
    pub fn from_array<const N: usize>(env: &Env, items: [T; N]) -> Vec<T> {
        let mut v: Vec<T> = Vec::new(env);
        for item in items.iter() {
            v.push_back(item);
        }
        v
    }

    /// Appends `item`; the vector then names a new host object.
    pub fn push_back(&mut self, item: &T) {
        let val = to_val_checked::<T>(&self.env, item);
        let mut items = self.items();
        items.push(val);
        self.val = self
            .env
            .vec_new_from_slice(&items)
            .expect("vector element")
            .into();
    }

    /// The element at `i`; `None` past the end, a panic when it is not a `T`.
    pub fn get(&self, i: u32) -> Option<T> {
        let v = *self.items().get(i as usize)?;
        match T::try_from_val(&self.env, &v) {
            Ok(t) => Some(t),
            Err(_) => panic!("vector element {} has another type", i),
        }
    }
}

// An element's host value; a value that has none is a broken program.
fn to_val_checked<T>(env: &Env, x: &T) -> Val
where
    T: TryIntoVal<Env, Val>,
{
    match x.try_into_val(env) {
        Ok(v) => v,
        Err(_) => panic!("value does not convert to a host value"),
    }
}

/// Iterator of `Vec::try_iter`: each element converted, with the remaining length known.
pub struct VecTryIter<T> {
    env: Env,
    items: std::vec::Vec<Val>,
    pos: usize,
    _t: PhantomData<T>,
}

impl<T: TryFromVal<Env, Val>> Iterator for VecTryIter<T> {
    type Item = Result<T, T::Error>;

    fn next(&mut self) -> Option<Self::Item> {
        let v = *self.items.get(self.pos)?;
        self.pos += 1;
        Some(T::try_from_val(&self.env, &v))
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        let n = self.items.len() - self.pos;
        (n, Some(n))
    }
}

impl<T: TryFromVal<Env, Val>> ExactSizeIterator for VecTryIter<T> {}

/// A host map from `K` to `V`, ordered by key.
pub struct Map<K, V> {
    env: Env,
    val: Val,
    _kv: PhantomData<(K, V)>,
}

impl<K, V> Clone for Map<K, V> {
    fn clone(&self) -> Self {
        Map {
            env: self.env.clone(),
            val: self.val,
            _kv: PhantomData,
        }
    }
}

content_traits!([K, V] Map<K, V>);

impl<K, V> Map<K, V> {
    /// An empty map.
    pub fn new(env: &Env) -> Map<K, V> {
        Map {
            env: env.clone(),
            val: env.add_object(Obj::Map(std::vec::Vec::new())),
            _kv: PhantomData,
        }
    }

    /// The map as a host value.
    pub fn to_val(&self) -> Val {
        self.val
    }

    /// The environment that holds the map.
    pub fn env(&self) -> &Env {
        &self.env
    }

    pub(crate) fn from_parts(env: &Env, val: Val) -> Self {
        Map {
            env: env.clone(),
            val,
            _kv: PhantomData,
        }
    }

    /// The number of entries.
    pub fn len(&self) -> u32 {
        self.env
            .map_entries(self.val)
            .map(|e| e.len() as u32)
            .unwrap_or(0)
    }

    /// True when there are no entries.
    pub fn is_empty(&self) -> bool {
        self.len() == 0
    }
}

impl<K, V> Map<K, V>
where
    K: TryFromVal<Env, Val> + TryIntoVal<Env, Val>,
    V: TryFromVal<Env, Val> + TryIntoVal<Env, Val>,
{
    /// Sets `key` to `value`; the map then names a new host object.
    pub fn set(&mut self, key: K, value: V) {
        let k = to_val_checked::<K>(&self.env, &key);
        let v = to_val_checked::<V>(&self.env, &value);
        let mut entries = self
            .env
            .map_entries(self.val)
            .expect("a Map always names a map object");
        let mut at = entries.len();
        for (i, (ek, _)) in entries.iter().enumerate() {
            match self.env.compare(*ek, k).expect("comparable keys") {
                Ordering::Less => continue,
                Ordering::Equal => {
                    entries[i].1 = v;
                    at = usize::MAX;
                }
                Ordering::Greater => at = i,
            }
            break;
        }
        if at != usize::MAX {
            entries.insert(at, (k, v));
        }
        self.val = self.env.add_object(Obj::Map(entries));
    }

    /// The value of `key`, if any; a panic when it is not a `V`.
    pub fn get(&self, key: K) -> Option<V> {
        let k = to_val_checked::<K>(&self.env, &key);
        let entries = self
            .env
            .map_entries(self.val)
            .expect("a Map always names a map object");
        let (_, v) = entries
            .into_iter()
            .find(|(ek, _)| self.env.compare(*ek, k) == Ok(Ordering::Equal))?;
        match V::try_from_val(&self.env, &v) {
            Ok(x) => Some(x),
            Err(_) => panic!("map value has another type"),
        }
    }
}
