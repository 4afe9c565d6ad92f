//! Conversions between Rust values, host values (`Val`) and XDR values (`ScVal`).
//!
//! Every conversion to or from `Val` fails with `ConversionError`; conversions to `ScVal` of a
//! value without an environment fail with `xdr::Error::Invalid` when they would need one.

use crate::env::{Env, Obj};
use crate::types::Hash;
use crate::types::{
    symbol_text_small, Address, Bytes, BytesN, Duration, Map, String, Symbol, Timepoint, Vec, I256,
    U256,
};
use crate::xdr::{
    self, ScAddress, ScBytes, ScMap, ScMapEntry, ScString, ScSymbol, ScVal, ScVec, ToScVal,
};
use crate::{ConversionError, Error, Repr, TryFromVal, TryIntoVal, Val};

/// Nesting budget of one conversion between `Val` and `ScVal`.
pub(crate) struct Depth(u32);

/// Deepest nesting of vectors and maps that a conversion walks.
pub(crate) const MAX_DEPTH: u32 = 1000;

impl Default for Depth {
    fn default() -> Self {
        Depth(MAX_DEPTH)
    }
}

impl Depth {
    fn enter(&mut self) -> Result<(), ConversionError> {
        if self.0 == 0 {
            return Err(ConversionError);
        }
        self.0 -= 1;
        Ok(())
    }

    fn leave(&mut self) {
        self.0 += 1;
    }
}

/// The XDR form of an immediate value; `None` for an object handle.
fn immediate_to_scval(v: Val) -> Option<ScVal> {
    Some(match v.0 {
        Repr::Void => ScVal::Void,
        Repr::Bool(b) => ScVal::Bool(b),
        Repr::U32(x) => ScVal::U32(x),
        Repr::I32(x) => ScVal::I32(x),
        Repr::U64(x) => ScVal::U64(x),
        Repr::I64(x) => ScVal::I64(x),
        Repr::U128(x) => ScVal::U128(x),
        Repr::I128(x) => ScVal::I128(x),
        Repr::Timepoint(x) => ScVal::Timepoint(x),
        Repr::Duration(x) => ScVal::Duration(x),
        Repr::Error(e) => ScVal::Error(e.into()),
        Repr::SmallSymbol(raw) => ScVal::Symbol(ScSymbol(
            symbol_text_small(raw)
                .try_into()
                .expect("a small symbol fits"),
        )),
        Repr::Object(_) => return None,
    })
}

/// The XDR form of a host value.
pub(crate) fn val_to_scval(env: &Env, v: Val, depth: &mut Depth) -> Result<ScVal, ConversionError> {
    if let Some(x) = immediate_to_scval(v) {
        return Ok(x);
    }
    depth.enter()?;
    let out = match env.object(v)? {
        Obj::Bytes(b) => ScVal::Bytes(ScBytes(b)),
        Obj::String(b) => ScVal::String(ScString(b.try_into()?)),
        Obj::Symbol(b) => ScVal::Symbol(ScSymbol(b.try_into()?)),
        Obj::Address(id) => ScVal::Address(ScAddress(id)),
        Obj::U256(b) => ScVal::U256(b),
        Obj::I256(b) => ScVal::I256(b),
        Obj::Vec(items) => {
            let mut out = std::vec::Vec::with_capacity(items.len());
            for item in items {
                out.push(val_to_scval(env, item, depth)?);
            }
            ScVal::Vec(Some(ScVec(out.try_into()?)))
        }
        Obj::Map(entries) => {
            let mut out = std::vec::Vec::with_capacity(entries.len());
            for (k, val) in entries {
                out.push(ScMapEntry {
                    key: val_to_scval(env, k, depth)?,
                    val: val_to_scval(env, val, depth)?,
                });
            }
            ScVal::Map(Some(ScMap(out.try_into()?)))
        }
    };
    depth.leave();
    Ok(out)
}

/// The host value of an XDR value. Symbols are checked, and map keys must be strictly
/// increasing, as the host requires of the maps it holds.
pub(crate) fn scval_to_val(
    env: &Env,
    x: &ScVal,
    depth: &mut Depth,
) -> Result<Val, ConversionError> {
    Ok(match x {
        ScVal::Void => Val::VOID,
        ScVal::Bool(b) => Val(Repr::Bool(*b)),
        ScVal::U32(v) => Val(Repr::U32(*v)),
        ScVal::I32(v) => Val(Repr::I32(*v)),
        ScVal::U64(v) => Val(Repr::U64(*v)),
        ScVal::I64(v) => Val(Repr::I64(*v)),
        ScVal::U128(v) => Val(Repr::U128(*v)),
        ScVal::I128(v) => Val(Repr::I128(*v)),
        ScVal::Timepoint(v) => Val(Repr::Timepoint(*v)),
        ScVal::Duration(v) => Val(Repr::Duration(*v)),
        ScVal::Error(e) => Val(Repr::Error((*e).into())),
        ScVal::Symbol(s) => env.symbol_from_bytes(s.0.as_slice())?,
        ScVal::Bytes(b) => env.add_object(Obj::Bytes(b.0.clone())),
        ScVal::String(s) => env.add_object(Obj::String(s.0.as_slice().to_vec())),
        ScVal::Address(a) => env.add_object(Obj::Address(a.0)),
        ScVal::U256(b) => env.add_object(Obj::U256(*b)),
        ScVal::I256(b) => env.add_object(Obj::I256(*b)),
        ScVal::Vec(None) | ScVal::Map(None) => return Err(ConversionError),
        ScVal::Vec(Some(items)) => {
            depth.enter()?;
            let mut vals = std::vec::Vec::with_capacity(items.len());
            for item in items.iter() {
                vals.push(scval_to_val(env, item, depth)?);
            }
            depth.leave();
            env.add_object(Obj::Vec(vals))
        }
        ScVal::Map(Some(map)) => {
            if map.windows(2).any(|w| w[0].key >= w[1].key) {
                return Err(ConversionError);
            }
            depth.enter()?;
            let mut entries = std::vec::Vec::with_capacity(map.len());
            for e in map.iter() {
                entries.push((
                    scval_to_val(env, &e.key, depth)?,
                    scval_to_val(env, &e.val, depth)?,
                ));
            }
            depth.leave();
            env.add_object(Obj::Map(entries))
        }
    })
}

impl From<xdr::Error> for ConversionError {
    fn from(_: xdr::Error) -> Self {
        ConversionError
    }
}

impl TryFromVal<Env, ScVal> for Val {
    type Error = ConversionError;
    fn try_from_val(env: &Env, x: &ScVal) -> Result<Self, ConversionError> {
        scval_to_val(env, x, &mut Depth::default())
    }
}

impl TryFromVal<Env, Val> for ScVal {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        val_to_scval(env, *v, &mut Depth::default())
    }
}

impl TryFromVal<Env, Val> for Val {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        env.check_val(*v)?;
        Ok(*v)
    }
}

// A host value held without an environment converts to XDR only when it is an immediate.
impl TryFrom<&Val> for ScVal {
    type Error = xdr::Error;
    fn try_from(v: &Val) -> Result<Self, xdr::Error> {
        immediate_to_scval(*v).ok_or(xdr::Error::Invalid)
    }
}

// Types held inline in a `Val`, with their variant.
macro_rules! immediate {
    ($t:ty, $repr:ident, $sc:ident, |$x:ident| $to:expr, |$y:ident| $from:expr) => {
        impl TryFromVal<Env, Val> for $t {
            type Error = ConversionError;
            fn try_from_val(_env: &Env, v: &Val) -> Result<Self, ConversionError> {
                match v.0 {
                    Repr::$repr($y) => Ok($from),
                    _ => Err(ConversionError),
                }
            }
        }

        impl TryFromVal<Env, $t> for Val {
            type Error = ConversionError;
            fn try_from_val(_env: &Env, $x: &$t) -> Result<Self, ConversionError> {
                Ok(Val(Repr::$repr($to)))
            }
        }

        impl From<$t> for Val {
            fn from($x: $t) -> Val {
                let $x = &$x;
                Val(Repr::$repr($to))
            }
        }

        impl TryFrom<&$t> for ScVal {
            type Error = xdr::Error;
            fn try_from($x: &$t) -> Result<Self, xdr::Error> {
                Ok(ScVal::$sc($to))
            }
        }
    };
}

immediate!(bool, Bool, Bool, |x| *x, |y| y);
immediate!(u32, U32, U32, |x| *x, |y| y);
immediate!(i32, I32, I32, |x| *x, |y| y);
immediate!(u64, U64, U64, |x| *x, |y| y);
immediate!(i64, I64, I64, |x| *x, |y| y);
immediate!(u128, U128, U128, |x| *x, |y| y);
immediate!(i128, I128, I128, |x| *x, |y| y);
immediate!(Timepoint, Timepoint, Timepoint, |x| x.0, |y| Timepoint(y));
immediate!(Duration, Duration, Duration, |x| x.0, |y| Duration(y));

impl TryFromVal<Env, Val> for Error {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, v: &Val) -> Result<Self, ConversionError> {
        match v.0 {
            Repr::Error(e) => Ok(e),
            _ => Err(ConversionError),
        }
    }
}

impl TryFromVal<Env, Error> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, e: &Error) -> Result<Self, ConversionError> {
        Ok((*e).into())
    }
}

impl TryFrom<&Error> for ScVal {
    type Error = xdr::Error;
    fn try_from(e: &Error) -> Result<Self, xdr::Error> {
        Ok(ScVal::Error((*e).into()))
    }
}

impl From<&Error> for Error {
    fn from(e: &Error) -> Error {
        *e
    }
}

impl TryFromVal<Env, Val> for () {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, v: &Val) -> Result<Self, ConversionError> {
        if v.is_void() {
            Ok(())
        } else {
            Err(ConversionError)
        }
    }
}

impl TryFromVal<Env, ()> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, _: &()) -> Result<Self, ConversionError> {
        Ok(Val::VOID)
    }
}

impl TryFrom<&()> for ScVal {
    type Error = xdr::Error;
    fn try_from(_: &()) -> Result<Self, xdr::Error> {
        Ok(ScVal::Void)
    }
}

impl TryFromVal<Env, Val> for Symbol {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        env.symbol_bytes(*v)?;
        Ok(Symbol::from_val_unchecked(env, *v))
    }
}

impl TryFromVal<Env, Symbol> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, s: &Symbol) -> Result<Self, ConversionError> {
        Ok(s.to_val())
    }
}

impl TryFrom<&Symbol> for ScVal {
    type Error = xdr::Error;
    fn try_from(s: &Symbol) -> Result<Self, xdr::Error> {
        if let Some(x) = immediate_to_scval(s.to_val()) {
            return Ok(x);
        }
        let env = s.env().ok_or(xdr::Error::Invalid)?;
        val_to_scval(env, s.to_val(), &mut Depth::default()).map_err(|_| xdr::Error::Invalid)
    }
}

// Object types: a host value converts when it names an object of the kind.
macro_rules! object {
    ($t:ident, $kind:pat) => {
        impl TryFromVal<Env, Val> for $t {
            type Error = ConversionError;
            fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
                match env.object(*v)? {
                    $kind => Ok($t::from_parts(env, *v)),
                    _ => Err(ConversionError),
                }
            }
        }

        impl TryFromVal<Env, $t> for Val {
            type Error = ConversionError;
            fn try_from_val(_env: &Env, x: &$t) -> Result<Self, ConversionError> {
                Ok(x.to_val())
            }
        }

        impl TryFrom<&$t> for ScVal {
            type Error = xdr::Error;
            fn try_from(x: &$t) -> Result<Self, xdr::Error> {
                val_to_scval(x.env(), x.to_val(), &mut Depth::default())
                    .map_err(|_| xdr::Error::Invalid)
            }
        }
    };
}

object!(Address, Obj::Address(_));
object!(Bytes, Obj::Bytes(_));
object!(String, Obj::String(_));
object!(U256, Obj::U256(_));
object!(I256, Obj::I256(_));

impl<const N: usize> TryFromVal<Env, Val> for BytesN<N> {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        BytesN::try_from_bytes(Bytes::try_from_val(env, v)?).ok_or(ConversionError)
    }
}

impl<const N: usize> TryFromVal<Env, BytesN<N>> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, x: &BytesN<N>) -> Result<Self, ConversionError> {
        Ok(x.to_val())
    }
}

impl<const N: usize> TryFromVal<Env, Val> for Hash<N> {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        BytesN::try_from_val(env, v).map(Hash)
    }
}

impl<const N: usize> TryFromVal<Env, Hash<N>> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, x: &Hash<N>) -> Result<Self, ConversionError> {
        Ok(x.0.to_val())
    }
}

impl<const N: usize> TryFrom<&BytesN<N>> for ScVal {
    type Error = xdr::Error;
    fn try_from(x: &BytesN<N>) -> Result<Self, xdr::Error> {
        val_to_scval(x.env(), x.to_val(), &mut Depth::default()).map_err(|_| xdr::Error::Invalid)
    }
}

// The elements of a vector and the entries of a map are converted when read, not here.
impl<T> TryFromVal<Env, Val> for Vec<T> {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        match env.object(*v)? {
            Obj::Vec(_) => Ok(Vec::from_parts(env, *v)),
            _ => Err(ConversionError),
        }
    }
}

impl<T> TryFromVal<Env, Vec<T>> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, x: &Vec<T>) -> Result<Self, ConversionError> {
        Ok(x.to_val())
    }
}

impl<T> TryFrom<&Vec<T>> for ScVal {
    type Error = xdr::Error;
    fn try_from(x: &Vec<T>) -> Result<Self, xdr::Error> {
        val_to_scval(x.env(), x.to_val(), &mut Depth::default()).map_err(|_| xdr::Error::Invalid)
    }
}

impl<K, V> TryFromVal<Env, Val> for Map<K, V> {
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        match env.object(*v)? {
            Obj::Map(_) => Ok(Map::from_parts(env, *v)),
            _ => Err(ConversionError),
        }
    }
}

impl<K, V> TryFromVal<Env, Map<K, V>> for Val {
    type Error = ConversionError;
    fn try_from_val(_env: &Env, x: &Map<K, V>) -> Result<Self, ConversionError> {
        Ok(x.to_val())
    }
}

impl<K, V> TryFrom<&Map<K, V>> for ScVal {
    type Error = xdr::Error;
    fn try_from(x: &Map<K, V>) -> Result<Self, xdr::Error> {
        val_to_scval(x.env(), x.to_val(), &mut Depth::default()).map_err(|_| xdr::Error::Invalid)
    }
}

// `None` is the unit value; `Some` is its content's value.
impl<T: TryFromVal<Env, Val>> TryFromVal<Env, Val> for Option<T>
where
    T::Error: Into<ConversionError>,
{
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        if v.is_void() {
            Ok(None)
        } else {
            T::try_from_val(env, v).map(Some).map_err(Into::into)
        }
    }
}

impl<T> TryFromVal<Env, Option<T>> for Val
where
    T: TryIntoVal<Env, Val, Error = ConversionError>,
{
    type Error = ConversionError;
    fn try_from_val(env: &Env, x: &Option<T>) -> Result<Self, ConversionError> {
        match x {
            None => Ok(Val::VOID),
            Some(t) => t.try_into_val(env),
        }
    }
}

impl<T> TryFrom<&Option<T>> for ScVal
where
    T: ToScVal,
{
    type Error = xdr::Error;
    fn try_from(x: &Option<T>) -> Result<Self, xdr::Error> {
        match x {
            None => Ok(ScVal::Void),
            Some(t) => t.to_scval(),
        }
    }
}

// `Ok` is its content's value; `Err` is an error value.
impl<T, E> TryFromVal<Env, Val> for Result<T, E>
where
    T: TryFromVal<Env, Val>,
    T::Error: Into<ConversionError>,
    E: TryFrom<Error>,
{
    type Error = ConversionError;
    fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
        if let Repr::Error(e) = v.0 {
            return E::try_from(e).map(Err).map_err(|_| ConversionError);
        }
        T::try_from_val(env, v).map(Ok).map_err(Into::into)
    }
}

impl<T, E> TryFromVal<Env, Result<T, E>> for Val
where
    T: TryIntoVal<Env, Val, Error = ConversionError>,
    for<'a> &'a E: Into<Error>,
{
    type Error = ConversionError;
    fn try_from_val(env: &Env, x: &Result<T, E>) -> Result<Self, ConversionError> {
        match x {
            Ok(t) => t.try_into_val(env),
            Err(e) => Ok(Into::<Error>::into(e).into()),
        }
    }
}

impl<T, E> TryFrom<&Result<T, E>> for ScVal
where
    T: ToScVal,
    for<'a> &'a E: Into<Error>,
{
    type Error = xdr::Error;
    fn try_from(x: &Result<T, E>) -> Result<Self, xdr::Error> {
        match x {
            Ok(t) => t.to_scval(),
            Err(e) => Ok(ScVal::Error(Into::<Error>::into(e).into())),
        }
    }
}

// A tuple is a vector of its elements, in order; decoding needs exactly as many.
macro_rules! tuple {
    ($n:literal; $($t:ident $i:tt),+) => {
        impl<$($t),+> TryFromVal<Env, ($($t,)+)> for Val
        where
            $($t: TryIntoVal<Env, Val>,)+
        {
            type Error = ConversionError;
            fn try_from_val(env: &Env, x: &($($t,)+)) -> Result<Self, ConversionError> {
                use crate::EnvBase;
                let vals: [Val; $n] = [$(x.$i.try_into_val(env).map_err(|_| ConversionError)?),+];
                Ok(env.vec_new_from_slice(&vals)?.into())
            }
        }

        impl<$($t),+> TryFromVal<Env, Val> for ($($t,)+)
        where
            $($t: TryFromVal<Env, Val>,)+
        {
            type Error = ConversionError;
            fn try_from_val(env: &Env, v: &Val) -> Result<Self, ConversionError> {
                use crate::EnvBase;
                let vec: crate::VecObject = (*v).try_into()?;
                let mut vals = [Val::VOID; $n];
                env.vec_unpack_to_slice(vec, &mut vals)?;
                Ok(($($t::try_from_val(env, &vals[$i]).map_err(|_| ConversionError)?,)+))
            }
        }

        impl<$($t),+> TryFrom<&($($t,)+)> for ScVal
        where
            $($t: ToScVal,)+
        {
            type Error = xdr::Error;
            fn try_from(x: &($($t,)+)) -> Result<Self, xdr::Error> {
                let items = std::vec![$(x.$i.to_scval()?),+];
                Ok(ScVal::Vec(Some(ScVec(items.try_into()?))))
            }
        }
    };
}

tuple!(1; A 0);
tuple!(2; A 0, B 1);
tuple!(3; A 0, B 1, C 2);
tuple!(4; A 0, B 1, C 2, D 3);
tuple!(5; A 0, B 1, C 2, D 3, E 4);
tuple!(6; A 0, B 1, C 2, D 3, E 4, F 5);
tuple!(7; A 0, B 1, C 2, D 3, E 4, F 5, G 6);
tuple!(8; A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7);
tuple!(9; A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8);
tuple!(10; A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9);
tuple!(11; A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9, K 10);
tuple!(12; A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9, K 10, L 11);
tuple!(13; A 0, B 1, C 2, D 3, E 4, F 5, G 6, H 7, I 8, J 9, K 10, L 11, M 12);
