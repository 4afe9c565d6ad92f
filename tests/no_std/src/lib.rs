//! A contract crate without the standard library, as contracts usually are: every shape of
//! contract type, an error enum, contract functions and their client. Its tests bring `std` in
//! themselves.
#![no_std]

use quorvan_sdk::{contract, contracterror, contractimpl, contracttype, Address, Env, Symbol, Vec};

/// Why a transfer fails.
#[contracterror]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum TransferError {
    NotEnough = 1,
    SameAccount = 2,
}

/// How fast a transfer settles.
#[contracttype]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Speed {
    Slow = 1,
    Fast = 2,
}

/// A transfer between two accounts.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Transfer {
    pub from: Address,
    pub to: Address,
    pub amount: i128,
    pub speed: Speed,
}

/// A balance before and after.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Change(pub i128, pub i128);

/// What happened to a transfer.
#[contracttype]
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Outcome {
    Refused,
    Done(Change),
    Noted(Symbol, u32),
}

#[contract]
pub struct Ledger;

#[contractimpl]
impl Ledger {
    /// The payer's balance change of `transfer`, from `balance`.
    pub fn pay(_env: Env, transfer: Transfer, balance: i128) -> Result<Change, TransferError> {
        if transfer.from == transfer.to {
            return Err(TransferError::SameAccount);
        }
        if transfer.amount > balance {
            return Err(TransferError::NotEnough);
        }
        Ok(Change(balance, balance - transfer.amount))
    }

    /// Every outcome, one per amount: refused below zero, noted at zero, done above.
    pub fn outcomes(env: &Env, amounts: Vec<i128>) -> Vec<Outcome> {
        let mut out = Vec::new(env);
        for amount in amounts.try_iter() {
            let amount = amount.unwrap();
            let outcome = match amount {
                a if a < 0 => Outcome::Refused,
                0 => Outcome::Noted(Symbol::new(env, "zero"), 0),
                a => Outcome::Done(Change(a, 0)),
            };
            out.push_back(&outcome);
        }
        out
    }

    /// The faster speed, if any is given.
    pub fn fastest(speeds: Vec<Speed>) -> Option<Speed> {
        let mut out = None;
        for s in speeds.try_iter() {
            let s = s.unwrap();
            if out != Some(Speed::Fast) {
                out = Some(s);
            }
        }
        out
    }
}

#[cfg(test)]
mod test {
    extern crate std;

    use super::*;

    #[test]
    fn every_shape_through_the_client() {
        let env = Env::default();
        let client = LedgerClient::new(&env, &env.register_contract(Ledger));
        let (a, b) = (Address::generate(&env), Address::generate(&env));
        let transfer = |from: &Address, amount| Transfer {
            from: from.clone(),
            to: b.clone(),
            amount,
            speed: Speed::Fast,
        };
        assert_eq!(client.pay(&transfer(&a, 4), &10), Change(10, 6));
        assert_eq!(client.try_pay(&transfer(&a, 11), &10), Err(Ok(TransferError::NotEnough)));
        assert_eq!(client.try_pay(&transfer(&b, 1), &10), Err(Ok(TransferError::SameAccount)));

        let outcomes = client.outcomes(&Vec::from_array(&env, [-1i128, 0, 7]));
        let outcomes: std::vec::Vec<Outcome> = outcomes.try_iter().map(|o| o.unwrap()).collect();
        assert_eq!(
            outcomes,
            [
                Outcome::Refused,
                Outcome::Noted(Symbol::new(&env, "zero"), 0),
                Outcome::Done(Change(7, 0)),
            ]
        );
        assert_eq!(client.fastest(&Vec::from_array(&env, [Speed::Slow, Speed::Fast])), Some(Speed::Fast));
        assert_eq!(client.fastest(&Vec::new(&env)), None);
    }
}
