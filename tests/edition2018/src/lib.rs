//! A contract written as an author of edition 2018 writes one: `TryFrom` and `TryInto` are not
//! in this edition's prelude, and the module has its own `Result` alias, so the generated code
//! must name neither through the prelude. Nothing here imports a conversion trait.

use quorvan_sdk::{contract, contracterror, contractimpl, contracttype, Env, Vec};

/// The module's own result type, as many contract crates declare it.
pub type Result<T> = core::result::Result<T, ShopError>;

/// What can go wrong in the shop.
#[contracterror]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum ShopError {
    SoldOut = 1,
    TooMany = 2,
}

/// A size, kept as its number.
#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Size {
    Small = 1,
    Large = 2,
}

/// An item on the shelf.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Item {
    pub size: Size,
    pub stock: u32,
    pub price: Option<i64>,
}

/// A price range, lowest first.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Range(pub i64, pub i64);

/// What a buyer asks for.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Order {
    Nothing,
    One(Item),
    Many(Item, u32),
}

#[contract]
pub struct Shop;

#[contractimpl]
impl Shop {
    /// The stock left after `order`.
    pub fn take(_env: Env, order: Order) -> core::result::Result<u32, ShopError> {
        match order {
            Order::Nothing => Ok(0),
            Order::One(item) => Self::left(&item, 1),
            Order::Many(item, n) => Self::left(&item, n),
        }
    }

    /// The range that holds every price given.
    pub fn range(prices: Vec<i64>) -> Option<Range> {
        let mut out: Option<Range> = None;
        for p in prices.try_iter() {
            let p = p.unwrap();
            out = Some(match out {
                None => Range(p, p),
                Some(Range(lo, hi)) => Range(lo.min(p), hi.max(p)),
            });
        }
        out
    }

    /// The larger size.
    pub fn larger(a: Size, b: Size) -> Size {
        if a == Size::Large || b == Size::Large {
            Size::Large
        } else {
            Size::Small
        }
    }

    fn left(item: &Item, n: u32) -> Result<u32> {
        if item.stock == 0 {
            return Err(ShopError::SoldOut);
        }
        item.stock.checked_sub(n).ok_or(ShopError::TooMany)
    }
}

#[cfg(test)]
mod test {
    use super::*;

    fn item(stock: u32) -> Item {
        Item {
            size: Size::Small,
            stock,
            price: Some(-3),
        }
    }

    #[test]
    fn every_shape_through_the_client() {
        let env = Env::default();
        let client = ShopClient::new(&env, &env.register_contract(Shop));
        assert_eq!(client.take(&Order::Nothing), 0);
        assert_eq!(client.take(&Order::One(item(3))), 2);
        assert_eq!(client.take(&Order::Many(item(3), 3)), 0);
        assert_eq!(client.try_take(&Order::One(item(0))), Err(Ok(ShopError::SoldOut)));
        assert_eq!(client.try_take(&Order::Many(item(1), 2)), Err(Ok(ShopError::TooMany)));
        assert_eq!(client.larger(&Size::Small, &Size::Large), Size::Large);
        let prices = Vec::from_array(&env, [4i64, -2, 9]);
        assert_eq!(client.range(&prices), Some(Range(-2, 9)));
        assert_eq!(client.range(&Vec::new(&env)), None);
    }
}
