//! Test support: the contract function registry, mocked authorizations and fuzzing prototypes.

use crate::{Address, Env, Val};

/// A registered contract function: called with the environment and the arguments.
pub type ContractFunctionF = dyn Send + Sync + Fn(Env, &[Val]) -> Val;

/// A contract type whose functions can be registered by name.
pub trait ContractFunctionRegister {
    /// Registers `func` under `name`; a later registration of the same name replaces it.
    fn register(name: &'static str, func: &'static ContractFunctionF);
}

/// A contract that the environment calls by function name.
pub trait ContractFunctionSet {
    /// Calls the function `func`; `None` when there is no such function.
    fn call(&self, func: &str, env: Env, args: &[Val]) -> Option<Val>;
}

/// One mocked authorization: `address` authorizes the call of `fn_name` on `contract`.
#[derive(Clone, Copy, Debug)]
pub struct MockAuth<'a> {
    /// The authorizing address.
    pub address: &'a Address,
    /// The contract that is called.
    pub contract: &'a Address,
    /// The function that is called.
    pub fn_name: &'a str,
}

/// Fuzzing input: every contract type has a prototype that the fuzzer generates and that
/// converts to the type inside an environment.
pub mod arbitrary {
    pub use ::arbitrary;
    pub use ::std;

    use crate::{
        Address, Bytes, BytesN, ConversionError, Duration, Env, Error, Map, String, Symbol,
        Timepoint, TryFromVal, TryIntoVal, Val, Vec, I256, U256,
    };
    use arbitrary::{Arbitrary, Unstructured};

    /// A type that fuzzing input can produce through its prototype.
    pub trait QuorvanArbitrary {
        /// What the fuzzer generates; it converts to the type with `TryFromVal`.
        type Prototype: for<'a> Arbitrary<'a>;
    }

    // Plain values are their own prototype.
    macro_rules! self_prototype {
        ($($t:ty),+) => {$(
            impl QuorvanArbitrary for $t {
                type Prototype = $t;
            }

            impl TryFromVal<Env, $t> for $t {
                type Error = ConversionError;
                fn try_from_val(_env: &Env, v: &$t) -> Result<Self, ConversionError> {
                    Ok(*v)
                }
            }
        )+};
    }

    self_prototype!(bool, u32, i32, u64, i64, u128, i128, ());

    // Types built from a plain prototype by a constructor of the environment.
    macro_rules! built_prototype {
        ($t:ty, $p:ty, |$env:ident, $v:ident| $build:expr) => {
            impl QuorvanArbitrary for $t {
                type Prototype = $p;
            }

            impl TryFromVal<Env, $p> for $t {
                type Error = ConversionError;
                fn try_from_val($env: &Env, $v: &$p) -> Result<Self, ConversionError> {
                    Ok($build)
                }
            }
        };
    }

    // A `u32` prototype converts to `Val` through the ordinary integer conversion.
    impl QuorvanArbitrary for Val {
        type Prototype = u32;
    }

    built_prototype!(Error, u32, |_env, v| Error::from_contract_error(*v));
    built_prototype!(Timepoint, u64, |env, v| Timepoint::from_unix(env, *v));
    built_prototype!(Duration, u64, |env, v| Duration::from_seconds(env, *v));
    built_prototype!(U256, u128, |env, v| U256::from_u128(env, *v));
    built_prototype!(I256, i128, |env, v| I256::from_i128(env, *v));
    built_prototype!(Bytes, std::vec::Vec<u8>, |env, v| Bytes::from_slice(env, v));
    built_prototype!(String, std::string::String, |env, v| String::from_str(
        env, v
    ));
    built_prototype!(Address, [u8; 32], |env, v| Address::from_id(env, *v));
    built_prototype!(Symbol, ArbitrarySymbol, |env, v| Symbol::new(env, &v.0));

    impl<const N: usize> QuorvanArbitrary for BytesN<N>
    where
        [u8; N]: for<'a> Arbitrary<'a>,
    {
        type Prototype = [u8; N];
    }

    impl<const N: usize> TryFromVal<Env, [u8; N]> for BytesN<N> {
        type Error = ConversionError;
        fn try_from_val(env: &Env, v: &[u8; N]) -> Result<Self, ConversionError> {
            Ok(BytesN::from_array(env, v))
        }
    }

    /// Prototype of a symbol: a valid symbol text of at most 32 characters.
    #[derive(Clone, Debug, PartialEq, Eq, PartialOrd, Ord)]
    pub struct ArbitrarySymbol(std::string::String);

    impl<'a> Arbitrary<'a> for ArbitrarySymbol {
        fn arbitrary(u: &mut Unstructured<'a>) -> arbitrary::Result<Self> {
            const CHARS: &[u8] = b"_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            let len = u.int_in_range(0..=32usize)?;
            let mut s = std::string::String::with_capacity(len);
            for _ in 0..len {
                s.push(*u.choose(CHARS)? as char);
            }
            Ok(ArbitrarySymbol(s))
        }
    }

    impl<T: QuorvanArbitrary> QuorvanArbitrary for Option<T> {
        type Prototype = Option<T::Prototype>;
    }

    impl<T, P> TryFromVal<Env, Option<P>> for Option<T>
    where
        T: TryFromVal<Env, P>,
    {
        type Error = ConversionError;
        fn try_from_val(env: &Env, v: &Option<P>) -> Result<Self, ConversionError> {
            match v {
                None => Ok(None),
                Some(p) => T::try_from_val(env, p)
                    .map(Some)
                    .map_err(|_| ConversionError),
            }
        }
    }

    impl<T: QuorvanArbitrary> QuorvanArbitrary for Vec<T> {
        type Prototype = std::vec::Vec<T::Prototype>;
    }

    impl<T, P> TryFromVal<Env, std::vec::Vec<P>> for Vec<T>
    where
        T: TryFromVal<Env, P> + TryFromVal<Env, Val> + TryIntoVal<Env, Val>,
    {
        type Error = ConversionError;
        fn try_from_val(env: &Env, v: &std::vec::Vec<P>) -> Result<Self, ConversionError> {
            let mut out: Vec<T> = Vec::new(env);
            for p in v {
                out.push_back(&T::try_from_val(env, p).map_err(|_| ConversionError)?);
            }
            Ok(out)
        }
    }

    impl<K: QuorvanArbitrary, V: QuorvanArbitrary> QuorvanArbitrary for Map<K, V>
    where
        K::Prototype: Ord,
    {
        type Prototype = std::collections::BTreeMap<K::Prototype, V::Prototype>;
    }

    impl<K, V, KP, VP> TryFromVal<Env, std::collections::BTreeMap<KP, VP>> for Map<K, V>
    where
        K: TryFromVal<Env, KP> + TryFromVal<Env, Val> + TryIntoVal<Env, Val>,
        V: TryFromVal<Env, VP> + TryFromVal<Env, Val> + TryIntoVal<Env, Val>,
    {
        type Error = ConversionError;
        fn try_from_val(
            env: &Env,
            v: &std::collections::BTreeMap<KP, VP>,
        ) -> Result<Self, ConversionError> {
            let mut out: Map<K, V> = Map::new(env);
            for (kp, vp) in v {
                let k = K::try_from_val(env, kp).map_err(|_| ConversionError)?;
                let val = V::try_from_val(env, vp).map_err(|_| ConversionError)?;
                out.set(k, val);
            }
            Ok(out)
        }
    }

    // A tuple's prototype is the tuple of its elements' prototypes.
    macro_rules! tuple_prototype {
        ($($t:ident $p:ident $i:tt),+) => {
            impl<$($t: QuorvanArbitrary),+> QuorvanArbitrary for ($($t,)+) {
                type Prototype = ($($t::Prototype,)+);
            }

            impl<$($t, $p),+> TryFromVal<Env, ($($p,)+)> for ($($t,)+)
            where
                $($t: TryFromVal<Env, $p>,)+
            {
                type Error = ConversionError;
                fn try_from_val(env: &Env, v: &($($p,)+)) -> Result<Self, ConversionError> {
                    Ok(($($t::try_from_val(env, &v.$i).map_err(|_| ConversionError)?,)+))
                }
            }
        };
    }

    tuple_prototype!(A PA 0);
    tuple_prototype!(A PA 0, B PB 1);
    tuple_prototype!(A PA 0, B PB 1, C PC 2);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5, G PG 6);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5, G PG 6, H PH 7);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5, G PG 6, H PH 7, I PI 8);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5, G PG 6, H PH 7, I PI 8, J PJ 9);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5, G PG 6, H PH 7, I PI 8, J PJ 9, K PK 10);
    tuple_prototype!(A PA 0, B PB 1, C PC 2, D PD 3, E PE 4, F PF 5, G PG 6, H PH 7, I PI 8, J PJ 9, K PK 10, L PL 11);
}
