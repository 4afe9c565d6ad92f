// File embedding: the bytes of a file whose digest matches, as a byte string.
pub const DATA: &[u8] = &contractfile!(file = "modules/data.bin", sha256 = "6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344");
pub const EMPTY: &[u8] = &contractfile!(file = "modules/empty.bin", sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",);
pub const DOTTED: &[u8] = &contractfile!(file = "./modules/../modules/data.bin", sha256 = "6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344");
