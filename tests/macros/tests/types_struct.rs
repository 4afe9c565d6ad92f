//! `#[contracttype]` on structs, compiled for real against the SDK double: values round-trip
//! through host values and XDR values, malformed values are refused, and contract types nest.

// The prototype's fields carry the user's field names.
#![allow(non_snake_case)]

use quorvan_sdk::testutils::arbitrary::arbitrary::{Arbitrary, Unstructured};
use quorvan_sdk::testutils::arbitrary::QuorvanArbitrary;
use quorvan_sdk::xdr::{self, ScMap, ScMapEntry, ScSymbol, ScVal, ScVec};
use quorvan_sdk::{contracttype, ConversionError, Env, Map, Symbol, TryFromVal, TryIntoVal, Val, Vec};

/// Declared y, x: travels keyed x, y.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Point {
    pub y: i64,
    pub x: u32,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Pair(pub u32, pub i64);

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Empty {}

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct EmptyTuple();

/// Contract types inside contract types, directly and through `Vec`, `Map` and `Option`.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Shape {
    pub origin: Point,
    pub pair: Pair,
    pub points: Vec<Point>,
    pub named: Map<Symbol, Pair>,
    pub maybe: Option<Point>,
    pub none: Option<Pair>,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Wrapper(pub Shape, pub Vec<Pair>);

/// Not exported (restricted visibility), a crate path given as a path and a lib: none of them
/// changes the conversions.
#[contracttype(crate_path = quorvan_sdk, lib = "geometry")]
#[derive(Clone, Debug, PartialEq, Eq)]
pub(crate) struct Keyword {
    pub alpha: u32,
    pub Zeta: bool,
    pub a10: u32,
    pub a9: u32,
}

/// A raw field name keeps its `r#` in its key.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
struct Raw {
    r#type: u32,
}

/// Generated code names every SDK item through the crate path.
mod renamed {
    pub use quorvan_sdk as sdk;
}
#[contracttype(crate_path = "renamed::sdk", export = false)]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Renamed(pub u32);

/// A visibility handed over by a declarative macro (`$v:vis`) arrives in an invisible group: a
/// plain `pub` still publishes the spec entry, and `pub(crate)` still does not.
macro_rules! struct_with_vis {
    ($v:vis $name:ident) => {
        #[contracttype]
        #[derive(Clone, Debug, PartialEq, Eq)]
        $v struct $name {
            pub a: u32,
        }
    };
}
struct_with_vis!(pub VisPub);
struct_with_vis!(pub(crate) VisCrate);
// Holds the name of the spec static that `VisCrate` must not get: a published entry would clash.
#[allow(dead_code)]
const __SPEC_XDR_TYPE_VISCRATE: () = ();

fn sym(s: &str) -> ScVal {
    ScVal::Symbol(ScSymbol(s.try_into().unwrap()))
}

fn entry(k: &str, v: ScVal) -> ScMapEntry {
    ScMapEntry { key: sym(k), val: v }
}

fn scmap(entries: std::vec::Vec<ScMapEntry>) -> ScMap {
    ScMap::sorted_from(entries).unwrap()
}

fn scvec(items: std::vec::Vec<ScVal>) -> ScVec {
    ScVec(items.try_into().unwrap())
}

/// `value` through a host value and back, through an XDR value and back, and from the XDR value
/// into the host and back; the XDR value is `expected`.
fn round_trip<T>(env: &Env, value: &T, expected: &ScVal)
where
    T: TryFromVal<Env, Val, Error = ConversionError>
        + TryFromVal<Env, ScVal, Error = xdr::Error>
        + core::fmt::Debug
        + PartialEq,
    Val: TryFromVal<Env, T, Error = ConversionError>,
    for<'a> ScVal: TryFrom<&'a T, Error = xdr::Error>,
{
    let v: Val = value.try_into_val(env).unwrap();
    assert_eq!(&T::try_from_val(env, &v).unwrap(), value);
    let x = ScVal::try_from(value).unwrap();
    assert_eq!(&x, expected);
    assert_eq!(&ScVal::try_from_val(env, &v).unwrap(), expected);
    assert_eq!(&T::try_from_val(env, &x).unwrap(), value);
    let back = <Val as TryFromVal<Env, ScVal>>::try_from_val(env, &x).unwrap();
    assert_eq!(&T::try_from_val(env, &back).unwrap(), value);
}

#[test]
fn structs_round_trip_through_val_and_scval() {
    let env = Env::default();
    round_trip(
        &env,
        &Point { y: -5, x: 9 },
        &ScVal::Map(Some(scmap(vec![
            entry("x", ScVal::U32(9)),
            entry("y", ScVal::I64(-5)),
        ]))),
    );
    round_trip(
        &env,
        &Pair(7, -1),
        &ScVal::Vec(Some(scvec(vec![ScVal::U32(7), ScVal::I64(-1)]))),
    );
    round_trip(&env, &Empty {}, &ScVal::Map(Some(scmap(vec![]))));
    round_trip(&env, &EmptyTuple(), &ScVal::Vec(Some(scvec(vec![]))));
    round_trip(&env, &Renamed(3), &ScVal::Vec(Some(scvec(vec![ScVal::U32(3)]))));
    // Keys sort as bytes: "Zeta" < "a10" < "a9" < "alpha".
    round_trip(
        &env,
        &Keyword { alpha: 1, Zeta: true, a10: 2, a9: 3 },
        &ScVal::Map(Some(ScMap(
            vec![
                entry("Zeta", ScVal::Bool(true)),
                entry("a10", ScVal::U32(2)),
                entry("a9", ScVal::U32(3)),
                entry("alpha", ScVal::U32(1)),
            ]
            .try_into()
            .unwrap(),
        ))),
    );
}

#[test]
fn raw_field_names_keep_their_prefix() {
    // The XDR side takes any key text; a host symbol cannot hold `#`, so the host refuses it.
    let env = Env::default();
    let x = ScVal::try_from(&Raw { r#type: 4 }).unwrap();
    let key = ScVal::Symbol(ScSymbol("r#type".try_into().unwrap()));
    assert_eq!(x, ScVal::Map(Some(ScMap(vec![ScMapEntry { key, val: ScVal::U32(4) }].try_into().unwrap()))));
    assert_eq!(Raw::try_from_val(&env, &x).unwrap(), Raw { r#type: 4 });
    let v: Result<Val, _> = Raw { r#type: 4 }.try_into_val(&env);
    assert_eq!(v.unwrap_err(), ConversionError);
}

fn shape(env: &Env) -> Shape {
    let mut named = Map::new(env);
    named.set(Symbol::new(env, "one"), Pair(1, -1));
    named.set(Symbol::new(env, "two"), Pair(2, -2));
    Shape {
        origin: Point { y: 1, x: 2 },
        pair: Pair(3, 4),
        points: Vec::from_array(env, [Point { y: 5, x: 6 }, Point { y: 7, x: 8 }]),
        named,
        maybe: Some(Point { y: 9, x: 10 }),
        none: None,
    }
}

#[test]
fn nested_contract_types_round_trip() {
    let env = Env::default();
    let s = shape(&env);
    let point = |y: i64, x: u32| {
        ScVal::Map(Some(scmap(vec![entry("x", ScVal::U32(x)), entry("y", ScVal::I64(y))])))
    };
    let pair = |a: u32, b: i64| ScVal::Vec(Some(scvec(vec![ScVal::U32(a), ScVal::I64(b)])));
    let expected = ScVal::Map(Some(scmap(vec![
        entry("maybe", point(9, 10)),
        entry(
            "named",
            ScVal::Map(Some(ScMap(
                vec![
                    ScMapEntry { key: sym("one"), val: pair(1, -1) },
                    ScMapEntry { key: sym("two"), val: pair(2, -2) },
                ]
                .try_into()
                .unwrap(),
            ))),
        ),
        entry("none", ScVal::Void),
        entry("origin", point(1, 2)),
        entry("pair", pair(3, 4)),
        entry("points", ScVal::Vec(Some(scvec(vec![point(5, 6), point(7, 8)])))),
    ])));
    round_trip(&env, &s, &expected);

    let w = Wrapper(s.clone(), Vec::from_array(&env, [Pair(0, 0)]));
    let expected_w = ScVal::Vec(Some(scvec(vec![expected, ScVal::Vec(Some(scvec(vec![pair(0, 0)])))])));
    round_trip(&env, &w, &expected_w);
}

/// A struct refused in both forms: the XDR map (or vector) directly, and the same value first
/// put into the host.
fn refused<T>(env: &Env, what: &str, x: ScVal)
where
    T: TryFromVal<Env, Val, Error = ConversionError>
        + TryFromVal<Env, ScVal, Error = xdr::Error>
        + core::fmt::Debug,
{
    assert_eq!(T::try_from_val(env, &x).unwrap_err(), xdr::Error::Invalid, "XDR value with {}", what);
    if let Ok(v) = Val::try_from_val(env, &x) {
        assert_eq!(T::try_from_val(env, &v).unwrap_err(), ConversionError, "host value with {}", what);
    }
}

#[test]
fn malformed_maps_are_refused() {
    let env = Env::default();
    let x = || entry("x", ScVal::U32(1));
    let y = || entry("y", ScVal::I64(2));
    let cases: &[(&str, std::vec::Vec<ScMapEntry>)] = &[
        ("one key fewer", vec![x()]),
        ("one key more", vec![x(), y(), entry("z", ScVal::U32(3))]),
        ("a renamed key", vec![x(), entry("w", ScVal::I64(2))]),
        ("a key of another case", vec![x(), entry("Y", ScVal::I64(2))]),
        ("a value of another type", vec![x(), entry("y", ScVal::U32(2))]),
        ("no entries", vec![]),
    ];
    for (what, entries) in cases {
        refused::<Point>(&env, what, ScVal::Map(Some(scmap(entries.clone()))));
    }
    // Keys out of order fail validation (the host refuses such a map too).
    let unsorted = ScMap(vec![y(), x()].try_into().unwrap());
    assert_eq!(Point::try_from_val(&env, &unsorted).unwrap_err(), xdr::Error::Invalid);
    assert!(Val::try_from_val(&env, &ScVal::Map(Some(unsorted))).is_err());
    // So does a key given twice, though the count is right.
    let twice = ScMap(vec![x(), x()].try_into().unwrap());
    assert_eq!(Point::try_from_val(&env, &twice).unwrap_err(), xdr::Error::Invalid);
    // Other value kinds.
    refused::<Point>(&env, "a vector", ScVal::Vec(Some(scvec(vec![ScVal::U32(1), ScVal::I64(2)]))));
    refused::<Point>(&env, "no map", ScVal::Map(None));
    refused::<Point>(&env, "a number", ScVal::U32(1));
    refused::<Empty>(&env, "one key more", ScVal::Map(Some(scmap(vec![x()]))));
    // A nested type's fault fails the whole value.
    let mut bad = ScMap::try_from(&shape(&env)).unwrap();
    bad.0 = bad
        .0
        .iter()
        .cloned()
        .map(|mut e| {
            if e.key == sym("origin") {
                e.val = ScVal::Map(Some(scmap(vec![x()])));
            }
            e
        })
        .collect::<std::vec::Vec<_>>()
        .try_into()
        .unwrap();
    refused::<Shape>(&env, "a short nested struct", ScVal::Map(Some(bad)));
}

#[test]
fn malformed_vectors_are_refused() {
    let env = Env::default();
    let cases: &[(&str, std::vec::Vec<ScVal>)] = &[
        ("one element fewer", vec![ScVal::U32(1)]),
        ("one element more", vec![ScVal::U32(1), ScVal::I64(2), ScVal::I64(3)]),
        ("elements swapped", vec![ScVal::I64(2), ScVal::U32(1)]),
        ("no elements", vec![]),
    ];
    for (what, items) in cases {
        refused::<Pair>(&env, what, ScVal::Vec(Some(scvec(items.clone()))));
    }
    refused::<Pair>(&env, "a map", ScVal::Map(Some(scmap(vec![]))));
    refused::<Pair>(&env, "no vector", ScVal::Vec(None));
    refused::<EmptyTuple>(&env, "one element more", ScVal::Vec(Some(scvec(vec![ScVal::U32(1)]))));
}

#[test]
fn host_values_of_the_wrong_shape_are_refused() {
    let env = Env::default();
    let v: Val = Pair(1, 2).try_into_val(&env).unwrap();
    assert_eq!(Point::try_from_val(&env, &v).unwrap_err(), ConversionError);
    let v: Val = Point { y: 1, x: 2 }.try_into_val(&env).unwrap();
    assert_eq!(Pair::try_from_val(&env, &v).unwrap_err(), ConversionError);
    assert_eq!(Point::try_from_val(&env, &Val::from(1u32)).unwrap_err(), ConversionError);
    assert_eq!(Pair::try_from_val(&env, &Val::from(1u32)).unwrap_err(), ConversionError);
}

#[test]
fn exported_structs_publish_their_spec_entry() {
    // The static holds what `spec_xdr` returns; the entry's kind word is UdtStructV0 (1).
    let statics: [(&[u8], &[u8]); 6] = [
        (&__SPEC_XDR_TYPE_POINT, &Point::spec_xdr()),
        (&__SPEC_XDR_TYPE_VISPUB, &VisPub::spec_xdr()),
        (&__SPEC_XDR_TYPE_PAIR, &Pair::spec_xdr()),
        (&__SPEC_XDR_TYPE_EMPTY, &Empty::spec_xdr()),
        (&__SPEC_XDR_TYPE_EMPTYTUPLE, &EmptyTuple::spec_xdr()),
        (&__SPEC_XDR_TYPE_SHAPE, &Shape::spec_xdr()),
    ];
    for (s, f) in statics {
        assert_eq!(s, f);
        assert_eq!(&s[..4], &[0, 0, 0, 1]);
    }
}

#[test]
fn prototypes_built_from_fixed_bytes_convert() {
    let env = Env::default();
    let data: std::vec::Vec<u8> = (0u8..=255).cycle().take(2048).collect();
    let proto = <Shape as QuorvanArbitrary>::Prototype::arbitrary(&mut Unstructured::new(&data)).unwrap();
    let s = Shape::try_from_val(&env, &proto).unwrap();
    let v: Val = s.try_into_val(&env).unwrap();
    assert_eq!(Shape::try_from_val(&env, &v).unwrap(), s);
    let proto = <Pair as QuorvanArbitrary>::Prototype::arbitrary(&mut Unstructured::new(&data)).unwrap();
    let p = Pair::try_from_val(&env, &proto).unwrap();
    assert_eq!(ScVal::try_from(&p).unwrap(), ScVal::Vec(Some(scvec(vec![ScVal::U32(p.0), ScVal::I64(p.1)]))));
}
