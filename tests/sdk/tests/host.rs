//! The host double refuses what a real host refuses, converts every mapped type both ways, and
//! calls registered contracts.

use quorvan_sdk::testutils::ContractFunctionSet;
use quorvan_sdk::xdr::{
    self, ScAddress, ScBytes, ScErrorType, ScMap, ScMapEntry, ScString, ScSymbol, ScVal, ScVec,
};
use quorvan_sdk::{
    Address, Bytes, BytesN, Duration, Env, EnvBase, Error, InvokeError, Map, String, Symbol,
    Timepoint, TryFromVal, TryIntoVal, Val, Vec, I256, U256,
};

fn sym(s: &str) -> ScVal {
    ScVal::Symbol(ScSymbol(s.try_into().unwrap()))
}

fn scvec(items: std::vec::Vec<ScVal>) -> ScVal {
    ScVal::Vec(Some(ScVec(items.try_into().unwrap())))
}

#[test]
fn map_unpack_requires_the_exact_keys_in_order() {
    let env = Env::default();
    let one = Val::from(1u32);
    let map = env.map_new_from_slices(&["a", "b"], &[one, one]).unwrap();
    let mut two = [Val::VOID; 2];
    env.map_unpack_to_slice(map, &["a", "b"], &mut two).unwrap();
    assert_eq!(two, [one, one]);

    let cases: &[(&str, &[&'static str], usize)] = &[
        ("fewer keys", &["a"], 1),
        ("more keys", &["a", "b", "c"], 3),
        ("other key", &["a", "c"], 2),
        ("keys swapped", &["b", "a"], 2),
        ("output of another length", &["a", "b"], 3),
    ];
    for (what, keys, n) in cases {
        let mut out = vec![Val::VOID; *n];
        assert!(
            env.map_unpack_to_slice(map, keys, &mut out).is_err(),
            "{}",
            what
        );
    }
    // A handle that is not a map.
    let vec = env.vec_new_from_slice(&[one]).unwrap();
    let not_a_map = Val::from(vec).try_into().unwrap();
    assert!(env
        .map_unpack_to_slice(not_a_map, &["a"], &mut [Val::VOID])
        .is_err());
}

#[test]
fn map_new_requires_strictly_increasing_keys() {
    let env = Env::default();
    let v = Val::from(0u32);
    let cases: &[(&str, &[&'static str], usize)] = &[
        ("unsorted", &["b", "a"], 2),
        ("repeated", &["a", "a"], 2),
        ("bytewise order: a10 before a9", &["a9", "a10"], 2),
        ("more values than keys", &["a"], 2),
        ("invalid symbol", &["a-b"], 1),
    ];
    for (what, keys, n) in cases {
        assert!(
            env.map_new_from_slices(keys, &vec![v; *n]).is_err(),
            "{}",
            what
        );
    }
    // Upper case sorts before lower case.
    assert!(env
        .map_new_from_slices(&["Z", "a", "a10", "a9"], &[v; 4])
        .is_ok());
}

#[test]
fn vec_unpack_requires_the_exact_length() {
    let env = Env::default();
    let v = Val::from(7u32);
    let vec = env.vec_new_from_slice(&[v, v]).unwrap();
    for n in [0usize, 1, 3] {
        assert!(
            env.vec_unpack_to_slice(vec, &mut vec![Val::VOID; n])
                .is_err(),
            "length {}",
            n
        );
    }
    let mut out = [Val::VOID; 2];
    env.vec_unpack_to_slice(vec, &mut out).unwrap();
    assert_eq!(out, [v, v]);
}

#[test]
fn symbols_are_validated() {
    let env = Env::default();
    for bad in ["a-b", "with space", "héllo", "abcdefghij-"] {
        assert!(Symbol::try_from_val(&env, &bad).is_err(), "{:?}", bad);
        assert!(
            Val::try_from_val(&env, &sym(bad)).is_err(),
            "{:?} from XDR",
            bad
        );
    }
    assert!(Symbol::try_from_val(&env, &"abcdefghijabcdefghijabcdefghijabc").is_err());
    // Small and long forms; a long symbol is the same value whenever it is made.
    assert_eq!(Symbol::new(&env, "abc"), Symbol::short("abc"));
    assert_eq!(Symbol::short("abc").to_raw(), Some(0x269E80E));
    assert_eq!(Symbol::short("_").to_raw(), Some(270));
    let long = "abcdefghijabcdefghijabcdefghijab";
    assert_eq!(Symbol::new(&env, long), Symbol::new(&env, long));
    assert_eq!(Symbol::new(&env, long).to_raw(), None);
    // Symbols order by text, whichever form they take.
    assert!(Symbol::short("b") > Symbol::new(&env, long));
    assert!(Symbol::short("B") < Symbol::short("a"));
}

#[test]
fn symbol_index_in_strs_finds_only_listed_symbols() {
    let env = Env::default();
    let cases: &[&str] = &["Unit", "Pair", "a_much_longer_case_name"];
    for (i, name) in cases.iter().enumerate() {
        let s = Symbol::new(&env, name);
        assert_eq!(
            env.symbol_index_in_strs(s.to_symbol_val(), cases).unwrap(),
            i as u32
        );
    }
    let other = Symbol::new(&env, "Other");
    assert!(env
        .symbol_index_in_strs(other.to_symbol_val(), cases)
        .is_err());
    assert!(env.symbol_index_in_strs(Val::from(0u32), cases).is_err());
}

// `$value` of type `$t` must convert to `$x` and back through both `Val` and `ScVal`.
macro_rules! round_trip {
    ($env:expr, $t:ty, $value:expr, $x:expr) => {{
        let env: &Env = $env;
        let value: $t = $value;
        let x: ScVal = $x;
        let what = format!("{} {:?}", stringify!($t), value);
        let v: Val = value.try_into_val(env).unwrap();
        assert_eq!(
            ScVal::try_from_val(env, &v).unwrap(),
            x,
            "{} to XDR via Val",
            what
        );
        assert_eq!(
            ScVal::try_from(&value).unwrap(),
            x,
            "{} to XDR directly",
            what
        );
        let back: Val = Val::try_from_val(env, &x).unwrap();
        assert_eq!(
            <$t>::try_from_val(env, &back).unwrap(),
            value,
            "{} from XDR",
            what
        );
    }};
}

#[test]
fn every_mapped_type_converts_both_ways() {
    let env = &Env::default();
    round_trip!(env, u32, u32::MAX, ScVal::U32(u32::MAX));
    round_trip!(env, i32, i32::MIN, ScVal::I32(i32::MIN));
    round_trip!(env, u64, u64::MAX, ScVal::U64(u64::MAX));
    round_trip!(env, i64, -1, ScVal::I64(-1));
    round_trip!(env, u128, u128::MAX, ScVal::U128(u128::MAX));
    round_trip!(env, i128, i128::MIN, ScVal::I128(i128::MIN));
    let mut u256 = [0u8; 32];
    u256[31] = 5;
    round_trip!(env, U256, U256::from_u128(env, 5), ScVal::U256(u256));
    round_trip!(env, I256, I256::from_i128(env, -1), ScVal::I256([0xff; 32]));
    round_trip!(env, bool, true, ScVal::Bool(true));
    round_trip!(env, (), (), ScVal::Void);
    let e = xdr::ScError {
        type_: ScErrorType::Contract,
        code: 3,
    };
    round_trip!(env, Error, Error::from_contract_error(3), ScVal::Error(e));
    round_trip!(
        env,
        Bytes,
        Bytes::from_slice(env, b"\x00\xff"),
        ScVal::Bytes(ScBytes(vec![0, 255]))
    );
    round_trip!(
        env,
        String,
        String::from_str(env, "hé"),
        ScVal::String(ScString("hé".try_into().unwrap()))
    );
    round_trip!(env, Symbol, Symbol::short("abc"), sym("abc"));
    round_trip!(
        env,
        Symbol,
        Symbol::new(env, "transfer_from"),
        sym("transfer_from")
    );
    let a = Address::generate(env);
    round_trip!(env, Address, a.clone(), ScVal::Address(ScAddress(a.id())));
    round_trip!(
        env,
        Timepoint,
        Timepoint::from_unix(env, 9),
        ScVal::Timepoint(9)
    );
    round_trip!(
        env,
        Duration,
        Duration::from_seconds(env, 9),
        ScVal::Duration(9)
    );
    round_trip!(env, Option<u32>, Some(1), ScVal::U32(1));
    round_trip!(env, Option<u32>, None, ScVal::Void);
    round_trip!(env, Result<u32, Error>, Ok(1), ScVal::U32(1));
    round_trip!(env, Result<u32, Error>, Err(Error::from_contract_error(3)), ScVal::Error(e));
    round_trip!(
        env,
        BytesN<2>,
        BytesN::from_array(env, &[1, 2]),
        ScVal::Bytes(ScBytes(vec![1, 2]))
    );
    round_trip!(
        env,
        Vec<u32>,
        quorvan_sdk::vec![env, 1, 2],
        scvec(vec![ScVal::U32(1), ScVal::U32(2)])
    );
    let mut m: Map<Symbol, u32> = Map::new(env);
    m.set(Symbol::short("b"), 2);
    m.set(Symbol::short("a"), 1);
    let x = ScMap::sorted_from(vec![
        ScMapEntry {
            key: sym("a"),
            val: ScVal::U32(1),
        },
        ScMapEntry {
            key: sym("b"),
            val: ScVal::U32(2),
        },
    ])
    .unwrap();
    round_trip!(env, Map<Symbol, u32>, m, ScVal::Map(Some(x)));
    round_trip!(
        env,
        (u32, Symbol),
        (1, Symbol::short("x")),
        scvec(vec![ScVal::U32(1), sym("x")])
    );
    round_trip!(
        env,
        (u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32),
        (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11),
        scvec((0..12).map(ScVal::U32).collect())
    );
    // Nested: a vector of options of tuples.
    let nested: Vec<Option<(u32, bool)>> = quorvan_sdk::vec![env, Some((1, true)), None];
    round_trip!(
        env,
        Vec<Option<(u32, bool)>>,
        nested,
        scvec(vec![
            scvec(vec![ScVal::U32(1), ScVal::Bool(true)]),
            ScVal::Void
        ])
    );
}

#[test]
fn conversions_refuse_values_of_another_type() {
    let env = &Env::default();
    let five: Val = Bytes::from_slice(env, &[0; 5]).to_val();
    assert!(BytesN::<4>::try_from_val(env, &five).is_err());
    assert!(u32::try_from_val(env, &Val::from(1i32)).is_err());
    assert!(Symbol::try_from_val(env, &five).is_err());
    assert!(Vec::<u32>::try_from_val(env, &five).is_err());
    let pair: Val = (1u32, 2u32).try_into_val(env).unwrap();
    assert!(<(u32, u32, u32)>::try_from_val(env, &pair).is_err());
    assert!(<(u32,)>::try_from_val(env, &pair).is_err());
    // XDR forms with no value and maps with unsorted or repeated keys have no host value.
    assert!(Val::try_from_val(env, &ScVal::Vec(None)).is_err());
    let k = ScMapEntry {
        key: sym("a"),
        val: ScVal::Void,
    };
    let repeated = ScMap(vec![k.clone(), k].try_into().unwrap());
    assert!(Val::try_from_val(env, &ScVal::Map(Some(repeated))).is_err());
    // Elements are converted as they are read, with the remaining length known.
    let mixed: Vec<Val> = quorvan_sdk::vec![env, Val::from(1u32), Val::from(true)];
    let as_u32: Vec<u32> = Vec::try_from_val(env, &mixed.to_val()).unwrap();
    let mut it = as_u32.try_iter();
    assert_eq!(it.len(), 2);
    assert_eq!(it.next(), Some(Ok(1)));
    assert!(matches!(it.next(), Some(Err(_))));
    assert_eq!(it.next(), None);
}

#[test]
fn deep_nesting_fails_instead_of_overflowing() {
    let env = &Env::default();
    let mut x = ScVal::Void;
    for _ in 0..5000 {
        x = scvec(vec![x]);
    }
    assert!(Val::try_from_val(env, &x).is_err());
    std::mem::forget(x); // dropping 5000 nested vectors recursively is not what is tested here
}

// A contract that calls back into a second contract, reports errors and panics.
struct Probe;

impl ContractFunctionSet for Probe {
    fn call(&self, func: &str, env: Env, args: &[Val]) -> Option<Val> {
        Some(match func {
            "in_contract" => Val::from(env.in_contract()),
            "fail" => Error::from_contract_error(u32::try_from_val(&env, &args[0]).unwrap()).into(),
            "host_fail" => Error::from_type_and_code(ScErrorType::Value, 1).into(),
            "panic" => panic!("probe panicked"),
            "forward" => {
                let to = Address::try_from_val(&env, &args[0]).unwrap();
                let f = Symbol::try_from_val(&env, &args[1]).unwrap();
                env.invoke_contract::<Val>(&to, &f, Vec::new(&env))
            }
            _ => return None,
        })
    }
}

#[test]
fn calls_reach_the_registered_contract_and_failures_come_back() {
    let env = Env::default();
    let probe = env.register_contract(Probe);
    let call = |f: &str, args: Vec<Val>| -> Result<Result<bool, _>, Result<Error, InvokeError>> {
        env.try_invoke_contract::<bool, Error>(&probe, &Symbol::new(&env, f), args)
    };
    assert_eq!(call("in_contract", Vec::new(&env)), Ok(Ok(true)));
    assert!(!env.in_contract());

    let cases: &[(&str, Vec<Val>, InvokeError)] = &[
        (
            "fail",
            quorvan_sdk::vec![&env, Val::from(4u32)],
            InvokeError::Contract(4),
        ),
        ("host_fail", Vec::new(&env), InvokeError::Abort),
        ("panic", Vec::new(&env), InvokeError::Abort),
        ("no_such_function", Vec::new(&env), InvokeError::Abort),
    ];
    for (f, args, want) in cases {
        let got = env.try_invoke_contract::<Val, InvokeError>(
            &probe,
            &Symbol::new(&env, f),
            args.clone(),
        );
        assert_eq!(got, Err(Ok(*want)), "{}", f);
        assert!(!env.in_contract(), "{} left the call depth raised", f);
    }
    // A result of another type is an inner error, not a failure of the call.
    let wrong = env.try_invoke_contract::<u32, Error>(
        &probe,
        &Symbol::new(&env, "in_contract"),
        Vec::new(&env),
    );
    assert!(matches!(wrong, Ok(Err(_))));
    // An address where nothing is registered.
    let nobody = Address::generate(&env);
    let r =
        env.try_invoke_contract::<Val, InvokeError>(&nobody, &Symbol::short("x"), Vec::new(&env));
    assert_eq!(r, Err(Ok(InvokeError::Abort)));
}

#[test]
fn nested_calls_run_inside_a_contract_and_are_recorded() {
    let env = Env::default();
    let outer = env.register_contract(Probe);
    let inner = env.register_contract(Probe);
    env.mock_all_auths();
    let args = quorvan_sdk::vec![
        &env,
        inner.to_val(),
        Symbol::new(&env, "in_contract").to_val()
    ];
    let r: bool = env.invoke_contract(&outer, &Symbol::short("forward"), args);
    assert!(r);
    let calls = env.calls();
    assert_eq!(calls.len(), 2);
    assert_eq!(
        (calls[0].function.as_str(), calls[0].from_contract),
        ("forward", false)
    );
    assert_eq!(
        (calls[1].function.as_str(), calls[1].from_contract),
        ("in_contract", true)
    );
    assert_eq!(calls[1].contract, ScAddress(inner.id()));
    assert!(calls.iter().all(|c| c.auth.mock_all_auths));
}
