// Identifiers are NFC-normalised before a macro sees them: the field written `a` + U+0301
// is the one character U+00E1 in the code and in the spec entry (bytes C3 A1), and
// `été` written composed stays as it is.
#[contracttype]
pub struct Accent {
    pub á: u32,
    pub été: u32,
}
