//! A small in-memory stand-in for the contract SDK that generated code names.
//!
//! The host keeps every object (byte strings, texts, long symbols, vectors, maps, addresses,
//! 256-bit integers) in a table owned by the `Env`; a `Val` is either a small immediate or a
//! handle into that table. The host checks what a real one checks (lengths, sorted and unique map
//! keys, valid symbols), so a wrong expansion fails instead of passing.

pub use quorvan_sdk_macros::*;

mod convert;
mod env;
pub mod testutils;
mod types;
pub mod xdr;

pub use env::{AuthManager, CallRecord, Env, EnvBase, Host, HostError};
pub use types::{
    Address, Bytes, BytesN, Duration, Map, String, Symbol, Timepoint, Vec, I256, U256,
};

pub use types::Hash;

/// The crates that generated start-up code names.
pub mod reexports_for_macros {
    /// Functions that run before the test program's main code.
    #[cfg(not(target_family = "wasm"))]
    pub use ::ctor;

    /// On WebAssembly nothing runs before the host calls an export, and a contract has no test
    /// registry to fill: the start-up function is dropped (the built-in `test` attribute removes
    /// its item from every build that is not a test build).
    #[cfg(target_family = "wasm")]
    pub mod ctor {
        pub use core::prelude::v1::test as ctor;
    }
}

/// Tag of a small symbol held inline in a value.
pub const SYMBOL_SMALL_TAG: u64 = 14;

/// A host value: a small immediate or a handle to an object of the environment. Copying it copies
/// the handle, not the object.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Val(pub(crate) Repr);

#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(crate) enum Repr {
    Void,
    Bool(bool),
    U32(u32),
    I32(i32),
    U64(u64),
    I64(i64),
    U128(u128),
    I128(i128),
    Timepoint(u64),
    Duration(u64),
    Error(Error),
    SmallSymbol(u64),
    Object(u32),
}

impl Val {
    /// The unit value.
    pub const VOID: Val = Val(Repr::Void);

    /// The value itself (generated code writes `Val::VOID.to_val()`).
    pub const fn to_val(&self) -> Val {
        *self
    }

    /// True for the unit value.
    pub fn is_void(&self) -> bool {
        matches!(self.0, Repr::Void)
    }
}

impl Default for Val {
    fn default() -> Self {
        Val::VOID
    }
}

/// A handle to a host map.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct MapObject(pub(crate) u32);

/// A handle to a host vector.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct VecObject(pub(crate) u32);

impl From<MapObject> for Val {
    fn from(m: MapObject) -> Val {
        Val(Repr::Object(m.0))
    }
}

impl From<VecObject> for Val {
    fn from(v: VecObject) -> Val {
        Val(Repr::Object(v.0))
    }
}

// Whether a handle names a map or a vector is only known to the host; these conversions take any
// object handle and the host rejects the wrong kind when it is used.
impl TryFrom<Val> for MapObject {
    type Error = ConversionError;
    fn try_from(v: Val) -> Result<Self, ConversionError> {
        match v.0 {
            Repr::Object(h) => Ok(MapObject(h)),
            _ => Err(ConversionError),
        }
    }
}

impl TryFrom<&Val> for MapObject {
    type Error = ConversionError;
    fn try_from(v: &Val) -> Result<Self, ConversionError> {
        (*v).try_into()
    }
}

impl TryFrom<Val> for VecObject {
    type Error = ConversionError;
    fn try_from(v: Val) -> Result<Self, ConversionError> {
        match v.0 {
            Repr::Object(h) => Ok(VecObject(h)),
            _ => Err(ConversionError),
        }
    }
}

impl TryFrom<&Val> for VecObject {
    type Error = ConversionError;
    fn try_from(v: &Val) -> Result<Self, ConversionError> {
        (*v).try_into()
    }
}

/// A value did not have the type it was converted to.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq)]
pub struct ConversionError;

impl core::fmt::Display for ConversionError {
    fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
        f.write_str("conversion error")
    }
}

impl From<HostError> for ConversionError {
    fn from(_: HostError) -> Self {
        ConversionError
    }
}

impl From<core::convert::Infallible> for ConversionError {
    fn from(x: core::convert::Infallible) -> Self {
        match x {}
    }
}

/// An error value: a kind and a code. Contract errors have the kind `ScErrorType::Contract`.
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub struct Error {
    type_: xdr::ScErrorType,
    code: u32,
}

impl Error {
    /// The error a contract reports with `code`.
    pub const fn from_contract_error(code: u32) -> Error {
        Error {
            type_: xdr::ScErrorType::Contract,
            code,
        }
    }

    /// An error of any kind.
    pub const fn from_type_and_code(type_: xdr::ScErrorType, code: u32) -> Error {
        Error { type_, code }
    }

    /// True when the error is of kind `type_`.
    pub fn is_type(&self, type_: xdr::ScErrorType) -> bool {
        self.type_ == type_
    }

    /// The code within the kind.
    pub fn get_code(&self) -> u32 {
        self.code
    }
}

impl From<Error> for Val {
    fn from(e: Error) -> Val {
        Val(Repr::Error(e))
    }
}

impl From<Error> for xdr::ScError {
    fn from(e: Error) -> Self {
        xdr::ScError {
            type_: e.type_,
            code: e.code,
        }
    }
}

impl From<xdr::ScError> for Error {
    fn from(e: xdr::ScError) -> Self {
        Error {
            type_: e.type_,
            code: e.code,
        }
    }
}

impl From<InvokeError> for Error {
    fn from(e: InvokeError) -> Self {
        match e {
            InvokeError::Abort => Error::from_type_and_code(xdr::ScErrorType::Context, 0),
            InvokeError::Contract(code) => Error::from_contract_error(code),
        }
    }
}

/// How a call into another contract failed.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum InvokeError {
    /// The callee panicked, or failed with an error that is not a contract error.
    Abort,
    /// The callee returned the contract error with this code.
    Contract(u32),
}

impl From<core::convert::Infallible> for InvokeError {
    fn from(x: core::convert::Infallible) -> Self {
        match x {}
    }
}

impl From<Error> for InvokeError {
    fn from(e: Error) -> Self {
        if e.is_type(xdr::ScErrorType::Contract) {
            InvokeError::Contract(e.get_code())
        } else {
            InvokeError::Abort
        }
    }
}

/// Conversion from a value of type `V` under an environment of type `E`.
pub trait TryFromVal<E, V: ?Sized>: Sized {
    /// Why the conversion failed.
    type Error;
    /// Converts `v`.
    fn try_from_val(env: &E, v: &V) -> Result<Self, Self::Error>;
}

/// The other direction of `TryFromVal`, as a method on the source value.
pub trait TryIntoVal<E, T> {
    /// Why the conversion failed.
    type Error;
    /// Converts `self`.
    fn try_into_val(&self, env: &E) -> Result<T, Self::Error>;
}

impl<E, T, U> TryIntoVal<E, T> for U
where
    T: TryFromVal<E, U>,
{
    type Error = T::Error;
    fn try_into_val(&self, env: &E) -> Result<T, Self::Error> {
        T::try_from_val(env, self)
    }
}

/// A conversion that cannot fail for well-formed programs; it panics where `TryFromVal` fails.
pub trait FromVal<E, V: ?Sized> {
    /// Converts `v`, panicking on failure.
    fn from_val(env: &E, v: &V) -> Self;
}

impl<E, T, U> FromVal<E, U> for T
where
    T: TryFromVal<E, U>,
    T::Error: core::fmt::Debug,
{
    fn from_val(env: &E, v: &U) -> Self {
        match T::try_from_val(env, v) {
            Ok(t) => t,
            Err(e) => panic!("value conversion failed: {:?}", e),
        }
    }
}

/// The other direction of `FromVal`, as a method on the source value.
pub trait IntoVal<E, T> {
    /// Converts `self`, panicking on failure. Takes a reference, as generated code passes one.
    #[allow(clippy::wrong_self_convention)]
    fn into_val(&self, env: &E) -> T;
}

impl<E, T, U> IntoVal<E, T> for U
where
    T: FromVal<E, U>,
{
    fn into_val(&self, env: &E) -> T {
        T::from_val(env, self)
    }
}

/// The conversion of a contract function's argument; the same as `TryFromVal`.
pub trait TryFromValForContractFn<E, V: ?Sized>: Sized {
    /// Why the conversion failed.
    type Error;
    /// Converts the argument `v`.
    fn try_from_val_for_contract_fn(env: &E, v: &V) -> Result<Self, Self::Error>;
}

impl<E, T, U> TryFromValForContractFn<E, U> for T
where
    T: TryFromVal<E, U>,
{
    type Error = T::Error;
    fn try_from_val_for_contract_fn(env: &E, v: &U) -> Result<Self, Self::Error> {
        T::try_from_val(env, v)
    }
}

/// Unwrapping where failure means a broken program.
pub mod unwrap {
    /// `unwrap` that names what failed.
    pub trait UnwrapOptimized {
        /// The success value.
        type Output;
        /// The success value, or a panic.
        fn unwrap_optimized(self) -> Self::Output;
    }

    impl<T, E: core::fmt::Debug> UnwrapOptimized for Result<T, E> {
        type Output = T;
        #[track_caller]
        fn unwrap_optimized(self) -> T {
            match self {
                Ok(t) => t,
                Err(e) => panic!("unwrap_optimized on an error: {:?}", e),
            }
        }
    }

    impl<T> UnwrapOptimized for Option<T> {
        type Output = T;
        #[track_caller]
        fn unwrap_optimized(self) -> T {
            match self {
                Some(t) => t,
                None => panic!("unwrap_optimized on None"),
            }
        }
    }
}

/// Builds a host vector: `vec![&env]` is empty, `vec![&env, a, b]` holds `a` and `b`.
#[macro_export]
macro_rules! vec {
    ($env:expr $(,)?) => {
        $crate::Vec::new($env)
    };
    ($env:expr, $($x:expr),+ $(,)?) => {
        $crate::Vec::from_array($env, [$($x),+])
    };
}
