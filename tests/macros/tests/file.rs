//! `contractfile!` compiled for real: the file's bytes, read from the
//! crate's directory (the compiler runs elsewhere), become a byte string.

use quorvan_sdk::contractfile;

const BLOB: &[u8] = contractfile!(file = "tests/data/blob.bin", sha256 = "6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344");
static BLOB_ARRAY: [u8; 21] = *contractfile!(file = "./tests/data/../data/blob.bin", sha256 = "6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344",);
const EMPTY: &[u8] = contractfile!(
    file = "tests/data/empty.bin",
    sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
);

#[test]
fn embeds_the_files_bytes() {
    assert_eq!(BLOB, include_bytes!("data/blob.bin"));
    assert_eq!(&BLOB_ARRAY[..], BLOB);
    assert!(EMPTY.is_empty());
}
