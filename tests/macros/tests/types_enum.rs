//! `#[contracttype]` on enums and `#[contracterror]`, compiled for real against the SDK double:
//! union enums, integer enums and error enums round-trip through host values and XDR values,
//! malformed values are refused, error enums convert to and from `Error` and `InvokeError`, and
//! prototypes built from fixed bytes convert to their types.

use quorvan_sdk::testutils::arbitrary::arbitrary::{Arbitrary, Unstructured};
use quorvan_sdk::testutils::arbitrary::QuorvanArbitrary;
use quorvan_sdk::xdr::{self, ScErrorType, ScSymbol, ScVal, ScVec};
use quorvan_sdk::{
    contracterror, contracttype, ConversionError, Env, Error, InvokeError, Map, Symbol, TryFromVal,
    TryIntoVal, Val, Vec,
};

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Point {
    pub x: u32,
    pub y: i64,
}

#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Pair(pub u32, pub Level);

/// Every case shape, with contract types inside: a struct, a tuple struct, an integer enum, and
/// `Vec`, `Map` and `Option` of contract types (the enum itself included).
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Choice {
    /// No value.
    Nothing,
    One(u32),
    Two(u32, i64),
    At(Point),
    Paired(Pair, Level),
    Points(Vec<Point>),
    Levels(Map<Symbol, Level>),
    Maybe(Option<Point>),
    Nested(Vec<Choice>),
    Twelve(u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32),
}

#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq, PartialOrd, Ord)]
pub enum Level {
    Low = 1,
    High = 0x10,
    Top = 4_000_000_000,
}

#[contracterror]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Fail {
    Low = 1,
    High = 2,
}

/// Not exported (private, restricted, or `export = false`), with a crate path and a lib: none
/// of it changes the conversions.
mod renamed {
    pub use quorvan_sdk as sdk;
}

#[contracttype(crate_path = "renamed::sdk", lib = "mylib")]
#[derive(Clone, Debug, PartialEq, Eq)]
enum Private {
    A,
    B(Level),
}

#[contracttype(export = false)]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(crate) enum Hidden {
    A = 7,
}

#[contracterror(crate_path = renamed::sdk, export = false)]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum HiddenFail {
    Only = 9,
}

// Discriminants handed over by a declarative macro's fragments are still literals.
macro_rules! level_enum {
    ($name:ident, $a:literal, $b:expr) => {
        #[contracttype]
        #[derive(Clone, Copy, Debug, PartialEq, Eq)]
        pub enum $name {
            A = $a,
            B = $b,
        }
    };
}
level_enum!(FromMacro, 3, 0x20);

fn sym(s: &str) -> ScVal {
    ScVal::Symbol(ScSymbol(s.try_into().unwrap()))
}

fn scvec(items: std::vec::Vec<ScVal>) -> ScVal {
    ScVal::Vec(Some(ScVec(items.try_into().unwrap())))
}

/// `value` through a host value and back, to an XDR value (which must be `expected`) and back,
/// and from that XDR value into the host and back.
fn round_trip<T>(
    env: &Env,
    value: &T,
    to_xdr: fn(&T) -> Result<ScVal, xdr::Error>,
    expected: &ScVal,
) where
    T: TryFromVal<Env, Val, Error = ConversionError>
        + TryFromVal<Env, ScVal, Error = xdr::Error>
        + core::fmt::Debug
        + PartialEq,
    Val: TryFromVal<Env, T, Error = ConversionError>,
{
    let v: Val = value.try_into_val(env).unwrap();
    assert_eq!(&T::try_from_val(env, &v).unwrap(), value);
    let x = to_xdr(value).unwrap();
    assert_eq!(&x, expected);
    assert_eq!(&ScVal::try_from_val(env, &v).unwrap(), expected);
    assert_eq!(&T::try_from_val(env, &x).unwrap(), value);
    let back = <Val as TryFromVal<Env, ScVal>>::try_from_val(env, &x).unwrap();
    assert_eq!(&T::try_from_val(env, &back).unwrap(), value);
}

fn union_xdr<T>(value: &T) -> Result<ScVal, xdr::Error>
where
    for<'a> ScVal: TryFrom<&'a T, Error = xdr::Error>,
{
    ScVal::try_from(value)
}

fn int_xdr<T>(value: &T) -> Result<ScVal, xdr::Error>
where
    for<'a> &'a T: TryInto<ScVal, Error = xdr::Error>,
{
    value.try_into()
}

fn point_xdr(x: u32, y: i64) -> ScVal {
    ScVal::try_from(&Point { x, y }).unwrap()
}

#[test]
fn union_cases_round_trip_through_val_and_scval() {
    let env = Env::default();
    let mut levels: Map<Symbol, Level> = Map::new(&env);
    levels.set(Symbol::new(&env, "hi"), Level::High);
    levels.set(Symbol::new(&env, "lo"), Level::Low);
    let levels_xdr = ScVal::try_from(&levels).unwrap();
    let mut points: Vec<Point> = Vec::new(&env);
    points.push_back(&Point { x: 1, y: -1 });
    points.push_back(&Point { x: 2, y: -2 });
    let points_xdr = ScVal::try_from(&points).unwrap();
    let mut nested: Vec<Choice> = Vec::new(&env);
    nested.push_back(&Choice::One(5));
    nested.push_back(&Choice::Nested(Vec::new(&env)));
    let nested_xdr = scvec(vec![
        scvec(vec![sym("One"), ScVal::U32(5)]),
        scvec(vec![sym("Nested"), scvec(vec![])]),
    ]);
    let cases = [
        (Choice::Nothing, scvec(vec![sym("Nothing")])),
        (Choice::One(7), scvec(vec![sym("One"), ScVal::U32(7)])),
        (
            Choice::Two(1, -2),
            scvec(vec![sym("Two"), ScVal::U32(1), ScVal::I64(-2)]),
        ),
        (
            Choice::At(Point { x: 3, y: 4 }),
            scvec(vec![sym("At"), point_xdr(3, 4)]),
        ),
        (
            Choice::Paired(Pair(9, Level::Top), Level::Low),
            scvec(vec![
                sym("Paired"),
                scvec(vec![ScVal::U32(9), ScVal::U32(4_000_000_000)]),
                ScVal::U32(1),
            ]),
        ),
        (
            Choice::Points(points),
            scvec(vec![sym("Points"), points_xdr]),
        ),
        (
            Choice::Levels(levels),
            scvec(vec![sym("Levels"), levels_xdr]),
        ),
        (
            Choice::Maybe(Some(Point { x: 0, y: 0 })),
            scvec(vec![sym("Maybe"), point_xdr(0, 0)]),
        ),
        (Choice::Maybe(None), scvec(vec![sym("Maybe"), ScVal::Void])),
        (
            Choice::Nested(nested),
            scvec(vec![sym("Nested"), nested_xdr]),
        ),
        (
            Choice::Twelve(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
            scvec(
                std::iter::once(sym("Twelve"))
                    .chain((1..=12).map(ScVal::U32))
                    .collect(),
            ),
        ),
    ];
    for (value, expected) in &cases {
        round_trip(&env, value, union_xdr, expected);
    }
    // The by-value conversions and the vector form agree with the reference ones.
    let (value, expected) = &cases[2];
    assert_eq!(&ScVal::try_from(value.clone()).unwrap(), expected);
    let v = match expected {
        ScVal::Vec(Some(v)) => v,
        _ => unreachable!(),
    };
    assert_eq!(&ScVec::try_from(value).unwrap(), v);
    assert_eq!(&ScVec::try_from(value.clone()).unwrap(), v);
    assert_eq!(&Choice::try_from_val(&env, v).unwrap(), value);

    round_trip(
        &env,
        &Private::B(Level::High),
        union_xdr,
        &scvec(vec![sym("B"), ScVal::U32(16)]),
    );
    round_trip(&env, &Private::A, union_xdr, &scvec(vec![sym("A")]));
}

fn refused<T>(env: &Env, what: &str, x: ScVal)
where
    T: TryFromVal<Env, Val, Error = ConversionError>
        + TryFromVal<Env, ScVal, Error = xdr::Error>
        + core::fmt::Debug,
{
    assert_eq!(
        T::try_from_val(env, &x).unwrap_err(),
        xdr::Error::Invalid,
        "{} (XDR)",
        what
    );
    if let Ok(v) = <Val as TryFromVal<Env, ScVal>>::try_from_val(env, &x) {
        assert_eq!(
            T::try_from_val(env, &v).unwrap_err(),
            ConversionError,
            "{} (host)",
            what
        );
    }
}

#[test]
fn malformed_union_values_are_refused() {
    let env = Env::default();
    let cases = [
        ("unknown case", scvec(vec![sym("Three"), ScVal::U32(1)])),
        ("unknown unit case", scvec(vec![sym("nothing")])),
        ("no case symbol", scvec(vec![])),
        ("case name not a symbol", scvec(vec![ScVal::U32(1)])),
        (
            "unit case with a value",
            scvec(vec![sym("Nothing"), ScVal::U32(1)]),
        ),
        (
            "one value too many",
            scvec(vec![sym("One"), ScVal::U32(1), ScVal::U32(2)]),
        ),
        ("one value too few", scvec(vec![sym("Two"), ScVal::U32(1)])),
        ("no value", scvec(vec![sym("One")])),
        (
            "value of the wrong type",
            scvec(vec![sym("One"), ScVal::I64(1)]),
        ),
        (
            "nested value of the wrong shape",
            scvec(vec![sym("At"), ScVal::U32(1)]),
        ),
        ("not a vector", ScVal::U32(1)),
        ("a bare symbol", sym("Nothing")),
        ("no vector at all", ScVal::Vec(None)),
    ];
    for (what, x) in cases {
        refused::<Choice>(&env, what, x);
    }
    // A value that is no vector on the host side.
    let v: Val = 5u32.into();
    assert_eq!(Choice::try_from_val(&env, &v).unwrap_err(), ConversionError);
}

#[test]
fn integer_enums_round_trip_and_refuse_other_numbers() {
    let env = Env::default();
    for (value, n) in [
        (Level::Low, 1),
        (Level::High, 16),
        (Level::Top, 4_000_000_000),
    ] {
        round_trip(&env, &value, int_xdr, &ScVal::U32(n));
        assert_eq!(TryInto::<ScVal>::try_into(value).unwrap(), ScVal::U32(n));
    }
    round_trip(&env, &Hidden::A, int_xdr, &ScVal::U32(7));
    round_trip(&env, &FromMacro::A, int_xdr, &ScVal::U32(3));
    round_trip(&env, &FromMacro::B, int_xdr, &ScVal::U32(0x20));
    for (what, x) in [
        ("wrong discriminant", ScVal::U32(2)),
        ("zero", ScVal::U32(0)),
        ("another integer type", ScVal::I32(1)),
        ("a symbol", sym("Low")),
    ] {
        refused::<Level>(&env, what, x);
    }
}

#[test]
fn error_enums_convert_to_and_from_errors() {
    let env = Env::default();
    for (value, code) in [(Fail::Low, 1), (Fail::High, 2)] {
        let e: Error = value.into();
        assert_eq!(e, Error::from_contract_error(code));
        assert_eq!(Error::from(&value), e);
        assert_eq!(Fail::try_from(e), Ok(value));
        assert_eq!(Fail::try_from(&e), Ok(value));
        let i: InvokeError = value.into();
        assert_eq!(i, InvokeError::Contract(code));
        assert_eq!(InvokeError::from(&value), i);
        assert_eq!(Fail::try_from(i), Ok(value));
        assert_eq!(Fail::try_from(&i), Ok(value));
        let v: Val = value.try_into_val(&env).unwrap();
        assert_eq!(v, Val::from(e));
        assert_eq!(Fail::try_from_val(&env, &v), Ok(value));
    }
    assert_eq!(Error::from(HiddenFail::Only), Error::from_contract_error(9));

    // Refusals give back the input unchanged.
    let unknown = Error::from_contract_error(3);
    assert_eq!(Fail::try_from(unknown), Err(unknown));
    let other_type = Error::from_type_and_code(ScErrorType::Context, 1);
    assert_eq!(Fail::try_from(other_type), Err(other_type));
    assert_eq!(Fail::try_from(&other_type), Err(other_type));
    assert_eq!(
        Fail::try_from(InvokeError::Contract(3)),
        Err(InvokeError::Contract(3))
    );
    assert_eq!(Fail::try_from(InvokeError::Abort), Err(InvokeError::Abort));
    assert_eq!(Fail::try_from(&InvokeError::Abort), Err(InvokeError::Abort));

    // Host values: an error of another type or code, or no error at all, is refused.
    for v in [Val::from(unknown), Val::from(other_type), Val::from(1u32)] {
        assert_eq!(Fail::try_from_val(&env, &v), Err(ConversionError));
    }
}

/// `T`'s prototype from `data`, converted to `T`.
fn from_bytes<T>(env: &Env, data: &[u8]) -> (<T as QuorvanArbitrary>::Prototype, T)
where
    T: QuorvanArbitrary + TryFromVal<Env, <T as QuorvanArbitrary>::Prototype>,
    <T as TryFromVal<Env, <T as QuorvanArbitrary>::Prototype>>::Error: core::fmt::Debug,
{
    let proto =
        <T as QuorvanArbitrary>::Prototype::arbitrary(&mut Unstructured::new(data)).unwrap();
    let value = T::try_from_val(env, &proto).unwrap();
    (proto, value)
}

#[test]
fn prototypes_built_from_fixed_bytes_convert() {
    let env = Env::default();
    // Many byte strings, so that every case of each enum comes up.
    let mut seen_choice = std::collections::BTreeSet::new();
    let mut seen_level = std::collections::BTreeSet::new();
    for seed in 0u8..=255 {
        let data: std::vec::Vec<u8> = (0..1024u32)
            .map(|i| seed.wrapping_mul(37).wrapping_add((i * 11) as u8))
            .collect();
        let (_, choice) = from_bytes::<Choice>(&env, &data);
        // The converted value is a well-formed contract value.
        let v: Val = choice.try_into_val(&env).unwrap();
        assert_eq!(Choice::try_from_val(&env, &v).unwrap(), choice);
        seen_choice.insert(
            format!("{:?}", choice)
                .split('(')
                .next()
                .unwrap()
                .to_string(),
        );
        let (_, level) = from_bytes::<Level>(&env, &data);
        seen_level.insert(level);
    }
    assert_eq!(seen_choice.len(), 10, "{:?}", seen_choice);
    assert_eq!(seen_level.len(), 3);

    // Field values carry over unchanged.
    let data = [0u8; 64];
    let (proto, value) = from_bytes::<Choice>(&env, &[0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4]);
    assert!(format!("{:?}", proto).starts_with("Twelve("), "{:?}", proto);
    match value {
        Choice::Twelve(a, ..) => assert_eq!(a, u32::from_le_bytes([1, 2, 3, 4])),
        _ => panic!("{:?}", value),
    }
    let (_, value) = from_bytes::<Choice>(&env, &data);
    assert_eq!(value, Choice::Nothing);
    let (_, value) = from_bytes::<Level>(&env, &data);
    assert_eq!(value, Level::Low);
}

#[test]
fn exported_enums_publish_their_spec_entry() {
    // The static holds what `spec_xdr` returns; the entry's kind word is UdtUnionV0 (2),
    // UdtEnumV0 (3) or UdtErrorEnumV0 (4).
    let statics: [(&[u8], &[u8], u8); 4] = [
        (&__SPEC_XDR_TYPE_CHOICE, &Choice::spec_xdr(), 2),
        (&__SPEC_XDR_TYPE_LEVEL, &Level::spec_xdr(), 3),
        (&__SPEC_XDR_TYPE_FROMMACRO, &FromMacro::spec_xdr(), 3),
        (&__SPEC_XDR_TYPE_FAIL, &Fail::spec_xdr(), 4),
    ];
    for (s, f, kind) in statics {
        assert_eq!(s, f);
        assert_eq!(&s[..4], &[0, 0, 0, kind]);
    }
}
