//! Helpers shared by the run tests: a `macro_rules!` layer that hands
//! fragments through to the macros, as contract code does.
