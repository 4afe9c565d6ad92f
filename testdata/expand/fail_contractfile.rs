// File embedding errors: a digest that is not exactly the file's (at the
// digest), a file that cannot be read (at the call site, whatever the digest).
pub const UPPER: &[u8] = &contractfile!(file = "modules/data.bin", sha256 = "6D6CBFF38F09CCF40459A33F586058547E6893E9786014ED774A0059B3E3E344");
pub const BLANK: &[u8] = &contractfile!(file = "modules/data.bin", sha256 = " 6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344");
pub const WRONG: &[u8] = &contractfile!(file = "modules/data.bin", sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
pub const MISSING: &[u8] = &contractfile!(file = "modules/missing.bin", sha256 = "6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344");
pub const DIRECTORY: &[u8] = &contractfile!(file = "modules", sha256 = "6d6cbff38f09ccf40459a33f586058547e6893e9786014ed774a0059b3e3e344");
pub const NO_DIGEST: &[u8] = &contractfile!(file = "modules/data.bin");
