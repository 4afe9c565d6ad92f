//! Value types of the external data representation, as plain Rust records.
//!
//! These hold values outside any environment; `Val` converts to and from `ScVal` through an
//! `Env` (see `convert`).

use core::fmt;
use core::ops::Deref;

/// Failure of an XDR value operation.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Error {
    /// The value is not of the expected shape.
    Invalid,
    /// A bounded list or text is longer than its bound.
    LengthExceedsMax,
    /// A text is not valid UTF-8.
    Utf8Error(core::str::Utf8Error),
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Error::Invalid => f.write_str("xdr value invalid"),
            Error::LengthExceedsMax => f.write_str("xdr value max length exceeded"),
            Error::Utf8Error(e) => fmt::Display::fmt(e, f),
        }
    }
}

impl std::error::Error for Error {}

/// Checks the invariants that the type system cannot hold (sorted map keys, bounds).
pub trait Validate {
    /// `Ok` when the value is well formed.
    fn validate(&self) -> Result<(), Error>;
}

/// A list of at most `MAX` elements.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct VecM<T, const MAX: u32 = { u32::MAX }>(std::vec::Vec<T>);

impl<T, const MAX: u32> Default for VecM<T, MAX> {
    fn default() -> Self {
        VecM(std::vec::Vec::new())
    }
}

impl<T, const MAX: u32> Deref for VecM<T, MAX> {
    type Target = [T];
    fn deref(&self) -> &[T] {
        &self.0
    }
}

impl<T, const MAX: u32> TryFrom<std::vec::Vec<T>> for VecM<T, MAX> {
    type Error = Error;
    fn try_from(v: std::vec::Vec<T>) -> Result<Self, Error> {
        if v.len() > MAX as usize {
            return Err(Error::LengthExceedsMax);
        }
        Ok(VecM(v))
    }
}

/// A byte text of at most `MAX` bytes, not necessarily UTF-8.
#[derive(Clone, Default, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct StringM<const MAX: u32 = { u32::MAX }>(std::vec::Vec<u8>);

impl<const MAX: u32> StringM<MAX> {
    /// The bytes.
    pub fn as_slice(&self) -> &[u8] {
        &self.0
    }

    /// The text, when it is valid UTF-8.
    pub fn to_utf8_string(&self) -> Result<std::string::String, Error> {
        core::str::from_utf8(&self.0)
            .map(|s| s.into())
            .map_err(Error::Utf8Error)
    }
}

impl<const MAX: u32> fmt::Debug for StringM<MAX> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            f,
            "StringM({:?})",
            std::string::String::from_utf8_lossy(&self.0)
        )
    }
}

impl<const MAX: u32> TryFrom<std::vec::Vec<u8>> for StringM<MAX> {
    type Error = Error;
    fn try_from(v: std::vec::Vec<u8>) -> Result<Self, Error> {
        if v.len() > MAX as usize {
            return Err(Error::LengthExceedsMax);
        }
        Ok(StringM(v))
    }
}

impl<const MAX: u32> TryFrom<&[u8]> for StringM<MAX> {
    type Error = Error;
    fn try_from(v: &[u8]) -> Result<Self, Error> {
        v.to_vec().try_into()
    }
}

impl<const MAX: u32> TryFrom<&str> for StringM<MAX> {
    type Error = Error;
    fn try_from(v: &str) -> Result<Self, Error> {
        v.as_bytes().try_into()
    }
}

/// A symbol: at most 32 bytes. Whether its characters are valid is checked when it enters a host.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScSymbol(pub StringM<32>);

impl ScSymbol {
    /// The symbol's text, when it is valid UTF-8.
    pub fn to_utf8_string(&self) -> Result<std::string::String, Error> {
        self.0.to_utf8_string()
    }
}

impl TryFrom<ScVal> for ScSymbol {
    type Error = Error;
    fn try_from(v: ScVal) -> Result<Self, Error> {
        match v {
            ScVal::Symbol(s) => Ok(s),
            _ => Err(Error::Invalid),
        }
    }
}

/// A byte string.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScBytes(pub std::vec::Vec<u8>);

/// A text string (bytes, not necessarily UTF-8).
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScString(pub StringM);

/// An address: a 32-byte identifier.
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScAddress(pub [u8; 32]);

/// The kind of an error value.
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub enum ScErrorType {
    /// An error a contract returned.
    Contract,
    /// A failure of the call context (a contract aborted, a missing function).
    Context,
    /// A host object was missing or of the wrong kind.
    Object,
    /// A value was malformed (an unsorted map, a bad symbol).
    Value,
    /// An authorization failed.
    Auth,
}

/// An error value: its kind and code.
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScError {
    /// The kind.
    pub type_: ScErrorType,
    /// The code within the kind.
    pub code: u32,
}

/// A vector of values.
#[derive(Clone, Debug, Default, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScVec(pub VecM<ScVal>);

impl Deref for ScVec {
    type Target = [ScVal];
    fn deref(&self) -> &[ScVal] {
        &self.0
    }
}

impl Validate for ScVec {
    fn validate(&self) -> Result<(), Error> {
        self.iter().try_for_each(Validate::validate)
    }
}

/// One key and value of a map.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScMapEntry {
    /// The key.
    pub key: ScVal,
    /// The value.
    pub val: ScVal,
}

/// A map: entries with strictly increasing keys.
#[derive(Clone, Debug, Default, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct ScMap(pub VecM<ScMapEntry>);

impl ScMap {
    /// Sorts the entries by key; a key that occurs twice is `Invalid`.
    pub fn sorted_from<I: IntoIterator<Item = ScMapEntry>>(entries: I) -> Result<ScMap, Error> {
        let mut v: std::vec::Vec<ScMapEntry> = entries.into_iter().collect();
        v.sort_by(|a, b| a.key.cmp(&b.key));
        if v.windows(2).any(|w| w[0].key == w[1].key) {
            return Err(Error::Invalid);
        }
        Ok(ScMap(v.try_into()?))
    }
}

impl Deref for ScMap {
    type Target = [ScMapEntry];
    fn deref(&self) -> &[ScMapEntry] {
        &self.0
    }
}

impl Validate for ScMap {
    fn validate(&self) -> Result<(), Error> {
        if self.windows(2).any(|w| w[0].key >= w[1].key) {
            return Err(Error::Invalid);
        }
        self.iter().try_for_each(|e| {
            e.key.validate()?;
            e.val.validate()
        })
    }
}

/// A value outside any environment.
#[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub enum ScVal {
    /// A boolean.
    Bool(bool),
    /// The unit value.
    Void,
    /// An error.
    Error(ScError),
    /// An unsigned 32-bit integer.
    U32(u32),
    /// A signed 32-bit integer.
    I32(i32),
    /// An unsigned 64-bit integer.
    U64(u64),
    /// A signed 64-bit integer.
    I64(i64),
    /// A point in time, seconds since the Unix epoch.
    Timepoint(u64),
    /// A span of time in seconds.
    Duration(u64),
    /// An unsigned 128-bit integer.
    U128(u128),
    /// A signed 128-bit integer.
    I128(i128),
    /// An unsigned 256-bit integer, big-endian.
    U256([u8; 32]),
    /// A signed 256-bit integer, big-endian two's complement.
    I256([u8; 32]),
    /// A byte string.
    Bytes(ScBytes),
    /// A text string.
    String(ScString),
    /// A symbol.
    Symbol(ScSymbol),
    /// A vector; `None` is no vector at all.
    Vec(Option<ScVec>),
    /// A map; `None` is no map at all.
    Map(Option<ScMap>),
    /// An address.
    Address(ScAddress),
}

impl Validate for ScVal {
    fn validate(&self) -> Result<(), Error> {
        match self {
            ScVal::Vec(Some(v)) => v.validate(),
            ScVal::Map(Some(m)) => m.validate(),
            _ => Ok(()),
        }
    }
}

impl From<ScSymbol> for ScVal {
    fn from(s: ScSymbol) -> Self {
        ScVal::Symbol(s)
    }
}

impl From<ScVec> for ScVal {
    fn from(v: ScVec) -> Self {
        ScVal::Vec(Some(v))
    }
}

impl From<ScMap> for ScVal {
    fn from(m: ScMap) -> Self {
        ScVal::Map(Some(m))
    }
}

impl From<u32> for ScVal {
    fn from(v: u32) -> Self {
        ScVal::U32(v)
    }
}

impl From<ScError> for ScVal {
    fn from(e: ScError) -> Self {
        ScVal::Error(e)
    }
}

// A tuple of values that each convert to `ScVal` becomes a vector of them, in order.
macro_rules! scvec_from_tuple {
    ($($t:ident $i:tt),+) => {
        impl<$($t),+> TryFrom<($($t,)+)> for ScVec
        where
            $($t: TryInto<ScVal>,)+
        {
            type Error = Error;
            fn try_from(v: ($($t,)+)) -> Result<Self, Error> {
                let items = std::vec![
                    $(v.$i.try_into().map_err(|_| Error::Invalid)?),+
                ];
                Ok(ScVec(items.try_into()?))
            }
        }
    };
}

scvec_from_tuple!(A 0);
scvec_from_tuple!(A 0, B 1);
scvec_from_tuple!(A 0, B 1, C 2);
scvec_from_tuple!(A 0, B 1, C 2, D 3);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9, K 10);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9, K 10, L 11);
scvec_from_tuple!(A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9, K 10, L 11, M 12);

/// The XDR value of a reference, for bounds of generic conversions: a value converts when a
/// reference to it converts to `ScVal`.
#[doc(hidden)]
pub trait ToScVal {
    /// The XDR value; every failure is `Invalid`.
    fn to_scval(&self) -> Result<ScVal, Error>;
}

impl<T> ToScVal for T
where
    for<'a> &'a T: TryInto<ScVal>,
{
    fn to_scval(&self) -> Result<ScVal, Error> {
        self.try_into().map_err(|_| Error::Invalid)
    }
}

/// An authorization entry that a test hands to the environment: who authorizes which call.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct QuorvanAuthorizationEntry {
    /// The authorizing address.
    pub address: ScAddress,
    /// The contract that is called.
    pub contract: ScAddress,
    /// The function that is called.
    pub function_name: std::string::String,
}
