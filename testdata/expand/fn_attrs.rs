use quorvan_sdk::{contract, contractimpl, Env};

#[contract]
pub struct Gadget;

// Attributes of contract functions: `cfg` goes with every item made for the function,
// attributes for functions only stay on the function, a deprecation goes to the wrapper module
// and the client methods only, documentation and lint attributes as written, but an
// expectation only allows on the copies.
#[contractimpl]
impl Gadget {
    /// With the feature only.
    #[cfg(feature = "extra")]
    pub fn extra(env: Env) -> u32 {
        1
    }
    #[inline]
    #[track_caller]
    #[must_use]
    pub fn hinted(x: u32) -> u32 {
        x
    }
    #[deprecated(note = "use `hinted`")]
    #[allow(unused_variables)]
    pub fn old(x: u32) {}
    #[cfg_attr(feature = "extra", inline, doc = " Switched on.")]
    pub fn maybe(x: u32) {}
    #[expect(unused_variables)]
    pub fn expects(x: u32) {}
}
