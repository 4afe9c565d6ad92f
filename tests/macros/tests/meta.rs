//! `contractmeta!` and `contractmetabuiltin!` compiled for real: the statics
//! they emit hold exactly one encoded meta entry each.

use quorvan_sdk::contractmeta;

contractmeta!(key = "rsver", val = "1.0");
contractmeta!(key = "", val = "",);
contractmeta!(key = "k\u{e9}", val = r"a\b");

/// Forwarded through a declarative macro, as contract code often does: the
/// values arrive wrapped in invisible groups.
macro_rules! publish {
    ($k:expr, $v:expr) => {
        contractmeta!(key = $k, val = $v);
    };
}
publish!("forwarded", "yes");

// The statics are private to their module: each module hands its pair out.
mod builtin {
    use quorvan_sdk::{contractmeta, contractmetabuiltin};
    contractmetabuiltin!();
    pub fn entries() -> (&'static [u8], &'static [u8]) {
        (&__CONTRACT_KEY_7273766572, &__CONTRACT_KEY_727373646b766572)
    }
}

mod builtin_with_input {
    use quorvan_sdk::{contractmeta, contractmetabuiltin};
    contractmetabuiltin!(these tokens = "are", ignored);
    pub fn entries() -> (&'static [u8], &'static [u8]) {
        (&__CONTRACT_KEY_7273766572, &__CONTRACT_KEY_727373646b766572)
    }
}

/// Decodes one entry: kind, key, value (each string with its length word and
/// zero filler), and checks nothing is left over.
fn decode(bytes: &[u8]) -> (String, String) {
    fn word(b: &[u8], at: &mut usize) -> u32 {
        let w = u32::from_be_bytes([b[*at], b[*at + 1], b[*at + 2], b[*at + 3]]);
        *at += 4;
        w
    }
    fn string(b: &[u8], at: &mut usize) -> String {
        let len = word(b, at) as usize;
        let s = String::from_utf8(b[*at..*at + len].to_vec()).unwrap();
        *at += len;
        while *at % 4 != 0 {
            assert_eq!(b[*at], 0, "filler byte");
            *at += 1;
        }
        s
    }
    let mut at = 0;
    assert_eq!(word(bytes, &mut at), 0, "kind ScMetaV0");
    let key = string(bytes, &mut at);
    let val = string(bytes, &mut at);
    assert_eq!(at, bytes.len(), "one entry and nothing else");
    (key, val)
}

#[test]
fn static_holds_the_encoded_entry() {
    let expected: [u8; 24] = [
        0, 0, 0, 0, 0, 0, 0, 5, b'r', b's', b'v', b'e', b'r', 0, 0, 0, 0, 0, 0, 3, b'1', b'.',
        b'0', 0,
    ];
    assert_eq!(__CONTRACT_KEY_7273766572, expected);
}

#[test]
fn empty_key_and_value() {
    let bytes: [u8; 12] = __CONTRACT_KEY_;
    assert_eq!(bytes, [0u8; 12]);
}

#[test]
fn names_and_values_follow_the_text_after_escapes() {
    assert_eq!(
        decode(&__CONTRACT_KEY_6bc3a9),
        ("k\u{e9}".to_string(), "a\\b".to_string())
    );
    assert_eq!(
        decode(&__CONTRACT_KEY_666f72776172646564),
        ("forwarded".to_string(), "yes".to_string())
    );
}

fn check_builtin(rsver: &[u8], rssdkver: &[u8]) {
    let (key, compiler) = decode(rsver);
    assert_eq!(key, "rsver");
    let parts: Vec<&str> = compiler.split('.').collect();
    assert!(
        parts.len() >= 3 && parts[..2].iter().all(|p| p.parse::<u32>().is_ok()),
        "compiler version {:?}",
        compiler
    );

    let (key, library) = decode(rssdkver);
    assert_eq!(key, "rssdkver");
    let (version, revision) = library.split_once('#').expect("version#revision");
    assert_eq!(version, "0.1.0");
    assert_eq!(revision.len(), 40);
    assert!(revision.bytes().all(|b| b.is_ascii_digit() || (b'a'..=b'f').contains(&b)));
}

#[test]
fn builtin_publishes_the_tool_versions() {
    let (rsver, rssdkver) = builtin::entries();
    check_builtin(rsver, rssdkver);
    assert_eq!(builtin_with_input::entries(), (rsver, rssdkver));
}
