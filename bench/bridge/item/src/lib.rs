//! Expands the benchmark macros over the generated item (see build.rs), and
//! checks that the bridge hands fragments of declarative macros through.

include!(concat!(env!("OUT_DIR"), "/bench_item.rs"));

#[cfg(test)]
mod tests {
    use quorvan_bridge_bench_macros::bridge_echo;

    trait Shape {
        fn sides(&self) -> u32;
    }
    struct Square;
    impl Shape for Square {
        fn sides(&self) -> u32 {
            4
        }
    }

    // `$e * 2` must stay `($e) * 2` and `&$t` must stay `&(dyn Shape + Sync)`:
    // both hold only while the fragments' None-delimited groups survive.
    macro_rules! through {
        ($echo:ident, $e:expr, $t:ty) => {
            $echo! {
                fn value() -> i32 { $e * 2 }
                fn sides(s: &$t) -> u32 { s.sides() }
            }
        };
    }

    mod spliced {
        use super::*;
        through!(bridge_echo, 1 + 2, dyn Shape + Sync);
        #[test]
        fn fragments_keep_their_grouping() {
            assert_eq!(value(), 6);
            assert_eq!(sides(&Square), 4);
        }
    }
}
