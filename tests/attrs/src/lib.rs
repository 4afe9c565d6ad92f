//! A contract whose functions carry the attributes authors write on functions: functions
//! switched by a feature, by `cfg(test)` and off for good, code-generation hints, a
//! deprecation, lint attributes. Every warning is an error here and every public item needs its
//! documentation, so generated code that warns fails the build; the functions of the trait impl
//! are documented on the trait only, as usual.
#![deny(warnings)]
#![deny(missing_docs)]

use quorvan_sdk::{contract, contracterror, contractimpl, contracttype, Env};

/// A point of the plane.
#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Point {
    /// Across.
    pub x: u32,
    /// Up.
    pub y: u32,
}

/// Two numbers.
#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Pair(pub u32, pub u32);

/// A point or nothing.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Slot {
    /// Nothing there.
    Empty,
    /// A point.
    Full(Point),
}

/// A colour.
#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
#[repr(u32)]
pub enum Colour {
    /// The first.
    Red = 1,
    /// The second.
    Blue = 2,
}

/// What can go wrong.
#[contracterror]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
#[repr(u32)]
pub enum Fault {
    /// Too big.
    TooBig = 1,
}

/// The contract.
#[contract]
pub struct Gadget;

/// What a shape can tell.
pub trait Shape {
    /// The area of the rectangle from the origin to `p`.
    fn area(env: Env, p: Point) -> u32;
}

#[contractimpl]
impl Gadget {
    /// Built with the feature only.
    #[cfg(feature = "extra")]
    pub fn extra_only(_env: Env) -> u32 {
        1
    }

    /// Built without the feature only.
    #[cfg(not(feature = "extra"))]
    pub fn without_extra(_env: Env) -> u32 {
        2
    }

    /// Never built: it names nothing that exists.
    #[cfg(any())]
    pub fn never(_env: Env) -> u32 {
        does_not_exist()
    }

    /// Built in the crate's own tests only.
    #[cfg(test)]
    pub fn in_tests(_env: Env) -> u32 {
        3
    }

    /// Inlined.
    #[inline]
    pub fn inlined(x: u32) -> u32 {
        x + 1
    }

    /// Always inlined when the feature is on.
    #[cfg_attr(feature = "extra", inline(always))]
    #[cfg_attr(all(), doc = "")]
    #[cfg_attr(all(), doc = " Documented through `cfg_attr` too.")]
    pub fn maybe_inlined(x: u32) -> u32 {
        x + 2
    }

    /// Rarely called.
    #[cold]
    pub fn rare(x: u32) -> Result<u32, Fault> {
        if x > 10 {
            Err(Fault::TooBig)
        } else {
            Ok(x)
        }
    }

    /// Panics at its caller's location for a zero.
    #[track_caller]
    pub fn tracked(x: u32) -> u32 {
        assert!(x != 0, "zero");
        x
    }

    /// Its result must be used.
    #[must_use]
    pub fn must(x: u32) -> u32 {
        x * 2
    }

    /// Replaced by `inlined`.
    #[deprecated(note = "use `inlined`")]
    pub fn old(x: u32) -> u32 {
        x + 1
    }

    /// With a lint attribute of its own.
    #[allow(unused_variables)]
    pub fn ignores(env: Env, x: u32) -> Slot {
        Slot::Empty
    }

    /// The pair the other way round.
    pub fn swap(p: Pair) -> Pair {
        Pair(p.1, p.0)
    }

    /// The colour of a point.
    pub fn colour(p: Point) -> Colour {
        if p.x > p.y {
            Colour::Red
        } else {
            Colour::Blue
        }
    }
}

#[contractimpl]
impl Shape for Gadget {
    fn area(_env: Env, p: Point) -> u32 {
        p.x * p.y
    }
}

#[cfg(test)]
mod test;
