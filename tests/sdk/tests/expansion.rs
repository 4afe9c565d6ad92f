//! Runs, on the test double, code written out by hand in the exact form that the derivations
//! emit: a two-field `contracttype` struct, a `contract` type and one `contractimpl` function
//! with its wrappers, its start-up registration and its client methods. These copies give way
//! to the real expansions once the derivations exist.

#![allow(deprecated)]
// What the generated code itself draws: imports it does not always use, host values passed by
// value to `extern "C"` wrappers, and the registry's copy of a function reference.
#![allow(
    unknown_lints,
    unused_imports,
    improper_ctypes_definitions,
    suspicious_double_ref_op
)]

use quorvan_sdk::xdr::{ScMap, ScMapEntry, ScSymbol, ScVal};
use quorvan_sdk::{Address, Env, Error, InvokeError, TryFromVal, TryIntoVal, Val};

// ---- #[contracttype] pub struct Point { pub y: i64, pub x: u32 } (fields declared y, x) ----

#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Point {
    pub y: i64,
    pub x: u32,
}

impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::Val> for Point {
    type Error = quorvan_sdk::ConversionError;
    fn try_from_val(
        env: &quorvan_sdk::Env,
        val: &quorvan_sdk::Val,
    ) -> Result<Self, quorvan_sdk::ConversionError> {
        use quorvan_sdk::{ConversionError, EnvBase, MapObject, TryIntoVal, Val};
        const KEYS: [&'static str; 2usize] = ["x", "y"];
        let mut vals: [Val; 2usize] = [Val::VOID.to_val(); 2usize];
        let map: MapObject = val.try_into().map_err(|_| ConversionError)?;
        env.map_unpack_to_slice(map, &KEYS, &mut vals)
            .map_err(|_| ConversionError)?;
        Ok(Self {
            x: vals[0]
                .try_into_val(env)
                .map_err(|_| quorvan_sdk::ConversionError)?,
            y: vals[1]
                .try_into_val(env)
                .map_err(|_| quorvan_sdk::ConversionError)?,
        })
    }
}

impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, Point> for quorvan_sdk::Val {
    type Error = quorvan_sdk::ConversionError;
    fn try_from_val(
        env: &quorvan_sdk::Env,
        val: &Point,
    ) -> Result<Self, quorvan_sdk::ConversionError> {
        use quorvan_sdk::{ConversionError, EnvBase, TryIntoVal, Val};
        const KEYS: [&'static str; 2usize] = ["x", "y"];
        let vals: [Val; 2usize] = [
            (&val.x).try_into_val(env).map_err(|_| ConversionError)?,
            (&val.y).try_into_val(env).map_err(|_| ConversionError)?,
        ];
        Ok(env
            .map_new_from_slices(&KEYS, &vals)
            .map_err(|_| ConversionError)?
            .into())
    }
}

impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::xdr::ScMap> for Point {
    type Error = quorvan_sdk::xdr::Error;
    #[inline(always)]
    fn try_from_val(
        env: &quorvan_sdk::Env,
        val: &quorvan_sdk::xdr::ScMap,
    ) -> Result<Self, quorvan_sdk::xdr::Error> {
        use quorvan_sdk::xdr::Validate;
        use quorvan_sdk::TryIntoVal;
        let map = val;
        if map.len() != 2usize {
            return Err(quorvan_sdk::xdr::Error::Invalid);
        }
        map.validate()?;
        Ok(Self {
            x: {
                let key: quorvan_sdk::xdr::ScVal = quorvan_sdk::xdr::ScSymbol(
                    "x".try_into()
                        .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?,
                )
                .into();
                let idx = map
                    .binary_search_by_key(&key, |entry| entry.key.clone())
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?;
                let rv: quorvan_sdk::Val = (&map[idx].val.clone())
                    .try_into_val(env)
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?;
                rv.try_into_val(env)
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?
            },
            y: {
                let key: quorvan_sdk::xdr::ScVal = quorvan_sdk::xdr::ScSymbol(
                    "y".try_into()
                        .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?,
                )
                .into();
                let idx = map
                    .binary_search_by_key(&key, |entry| entry.key.clone())
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?;
                let rv: quorvan_sdk::Val = (&map[idx].val.clone())
                    .try_into_val(env)
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?;
                rv.try_into_val(env)
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?
            },
        })
    }
}

impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, quorvan_sdk::xdr::ScVal> for Point {
    type Error = quorvan_sdk::xdr::Error;
    #[inline(always)]
    fn try_from_val(
        env: &quorvan_sdk::Env,
        val: &quorvan_sdk::xdr::ScVal,
    ) -> Result<Self, quorvan_sdk::xdr::Error> {
        if let quorvan_sdk::xdr::ScVal::Map(Some(map)) = val {
            <_ as quorvan_sdk::TryFromVal<_, _>>::try_from_val(env, map)
        } else {
            Err(quorvan_sdk::xdr::Error::Invalid)
        }
    }
}

impl TryFrom<&Point> for quorvan_sdk::xdr::ScMap {
    type Error = quorvan_sdk::xdr::Error;
    #[inline(always)]
    fn try_from(val: &Point) -> Result<Self, quorvan_sdk::xdr::Error> {
        extern crate alloc;
        use quorvan_sdk::TryFromVal;
        quorvan_sdk::xdr::ScMap::sorted_from(alloc::vec![
            quorvan_sdk::xdr::ScMapEntry {
                key: quorvan_sdk::xdr::ScSymbol(
                    "x".try_into()
                        .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?,
                )
                .into(),
                val: (&val.x)
                    .try_into()
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?,
            },
            quorvan_sdk::xdr::ScMapEntry {
                key: quorvan_sdk::xdr::ScSymbol(
                    "y".try_into()
                        .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?,
                )
                .into(),
                val: (&val.y)
                    .try_into()
                    .map_err(|_| quorvan_sdk::xdr::Error::Invalid)?,
            },
        ])
    }
}

impl TryFrom<Point> for quorvan_sdk::xdr::ScMap {
    type Error = quorvan_sdk::xdr::Error;
    #[inline(always)]
    fn try_from(val: Point) -> Result<Self, quorvan_sdk::xdr::Error> {
        (&val).try_into()
    }
}

impl TryFrom<&Point> for quorvan_sdk::xdr::ScVal {
    type Error = quorvan_sdk::xdr::Error;
    #[inline(always)]
    fn try_from(val: &Point) -> Result<Self, quorvan_sdk::xdr::Error> {
        Ok(quorvan_sdk::xdr::ScVal::Map(Some(val.try_into()?)))
    }
}

impl TryFrom<Point> for quorvan_sdk::xdr::ScVal {
    type Error = quorvan_sdk::xdr::Error;
    #[inline(always)]
    fn try_from(val: Point) -> Result<Self, quorvan_sdk::xdr::Error> {
        (&val).try_into()
    }
}

const _: () = {
    use quorvan_sdk::testutils::arbitrary::arbitrary;
    use quorvan_sdk::testutils::arbitrary::std;
    #[derive(
        quorvan_sdk::testutils::arbitrary::arbitrary::Arbitrary,
        Debug,
        Clone,
        Eq,
        PartialEq,
        Ord,
        PartialOrd,
    )]
    pub struct ArbitraryPoint {
        y: <i64 as quorvan_sdk::testutils::arbitrary::QuorvanArbitrary>::Prototype,
        x: <u32 as quorvan_sdk::testutils::arbitrary::QuorvanArbitrary>::Prototype,
    }
    impl quorvan_sdk::testutils::arbitrary::QuorvanArbitrary for Point {
        type Prototype = ArbitraryPoint;
    }
    impl quorvan_sdk::TryFromVal<quorvan_sdk::Env, ArbitraryPoint> for Point {
        type Error = quorvan_sdk::ConversionError;
        fn try_from_val(
            env: &quorvan_sdk::Env,
            v: &ArbitraryPoint,
        ) -> std::result::Result<Self, Self::Error> {
            Ok(Point {
                y: quorvan_sdk::IntoVal::into_val(&v.y, env),
                x: quorvan_sdk::IntoVal::into_val(&v.x, env),
            })
        }
    }
};

// ---- tests ----

fn sym(s: &str) -> ScVal {
    ScVal::Symbol(ScSymbol(s.try_into().unwrap()))
}

fn entry(k: &str, v: ScVal) -> ScMapEntry {
    ScMapEntry {
        key: sym(k),
        val: v,
    }
}

#[test]
fn struct_round_trips_through_val_and_scval() {
    let env = Env::default();
    let p = Point { y: -5, x: 9 };

    let v: Val = p.try_into_val(&env).unwrap();
    assert_eq!(Point::try_from_val(&env, &v).unwrap(), p);

    // The map is keyed by the sorted field names, whatever the declaration order.
    let x = ScVal::try_from(&p).unwrap();
    let expected = ScVal::Map(Some(
        ScMap::sorted_from(vec![entry("x", ScVal::U32(9)), entry("y", ScVal::I64(-5))]).unwrap(),
    ));
    assert_eq!(x, expected);
    assert_eq!(ScVal::try_from_val(&env, &v).unwrap(), expected);
    assert_eq!(Point::try_from_val(&env, &x).unwrap(), p);
    let back: Val = Val::try_from_val(&env, &x).unwrap();
    assert_eq!(Point::try_from_val(&env, &back).unwrap(), p);
}

#[test]
fn malformed_maps_are_rejected() {
    let env = Env::default();
    let good = [entry("x", ScVal::U32(1)), entry("y", ScVal::I64(2))];
    let cases: &[(&str, std::vec::Vec<ScMapEntry>)] = &[
        ("missing field", vec![good[0].clone()]),
        (
            "extra field",
            vec![good[0].clone(), good[1].clone(), entry("z", ScVal::U32(3))],
        ),
        (
            "wrong key",
            vec![good[0].clone(), entry("w", ScVal::I64(2))],
        ),
        (
            "wrong value type",
            vec![good[0].clone(), entry("y", ScVal::U32(2))],
        ),
    ];
    for (what, entries) in cases {
        let map = ScMap::sorted_from(entries.clone()).unwrap();
        assert!(
            Point::try_from_val(&env, &map).is_err(),
            "XDR map with {}",
            what
        );
        // The same map through the host: the host's unpacking must refuse it too.
        let v = Val::try_from_val(&env, &ScVal::Map(Some(map))).unwrap();
        assert!(
            Point::try_from_val(&env, &v).is_err(),
            "host map with {}",
            what
        );
    }
    // Keys out of order are caught by validation before any lookup.
    let unsorted = ScMap(vec![good[1].clone(), good[0].clone()].try_into().unwrap());
    assert!(Point::try_from_val(&env, &unsorted).is_err());
    assert!(Val::try_from_val(&env, &ScVal::Map(Some(unsorted))).is_err());
    // Not a map at all.
    assert!(Point::try_from_val(&env, &ScVal::U32(1)).is_err());
    assert!(Point::try_from_val(&env, &Val::from(1u32)).is_err());
}

#[test]
fn fuzz_prototype_converts_to_the_type() {
    use quorvan_sdk::testutils::arbitrary::arbitrary::{Arbitrary, Unstructured};
    use quorvan_sdk::testutils::arbitrary::QuorvanArbitrary;
    let env = Env::default();
    let data = [7u8; 32];
    let proto =
        <Point as QuorvanArbitrary>::Prototype::arbitrary(&mut Unstructured::new(&data)).unwrap();
    let p = Point::try_from_val(&env, &proto).unwrap();
    let v: Val = p.try_into_val(&env).unwrap();
    assert_eq!(Point::try_from_val(&env, &v).unwrap(), p);
}
