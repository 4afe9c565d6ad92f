//! The environment: an in-memory host with its object table, contract registry and call log.

use core::cell::RefCell;
use core::cmp::Ordering;
use std::collections::BTreeMap;
use std::panic::{catch_unwind, resume_unwind, AssertUnwindSafe};
use std::rc::Rc;

use crate::convert::{val_to_scval, Depth};
use crate::testutils::{ContractFunctionSet, MockAuth};
use crate::types::{symbol_text_small, Address, Symbol, Vec};
use crate::xdr::{self, QuorvanAuthorizationEntry, ScAddress, ScErrorType};
use crate::{ConversionError, Error, InvokeError, MapObject, Repr, TryFromVal, Val, VecObject};

/// Longest symbol the host accepts, in bytes.
pub const SYMBOL_MAX_LEN: usize = 32;

/// A failure reported by the host, with what went wrong.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct HostError {
    /// The kind of failure.
    pub error: Error,
    /// A description for test output.
    pub message: std::string::String,
}

impl HostError {
    pub(crate) fn new(type_: ScErrorType, message: impl Into<std::string::String>) -> Self {
        HostError {
            error: Error::from_type_and_code(type_, 0),
            message: message.into(),
        }
    }
}

impl core::fmt::Display for HostError {
    fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
        f.write_str(&self.message)
    }
}

/// An object held by the host.
#[derive(Clone, Debug)]
pub(crate) enum Obj {
    Bytes(std::vec::Vec<u8>),
    String(std::vec::Vec<u8>),
    Symbol(std::vec::Vec<u8>),
    Vec(std::vec::Vec<Val>),
    Map(std::vec::Vec<(Val, Val)>),
    Address([u8; 32]),
    U256([u8; 32]),
    I256([u8; 32]),
}

/// The authorization settings in effect for the next call.
#[derive(Clone, Debug, Default, PartialEq, Eq)]
pub struct AuthManager {
    /// Entries given with `set_auths`.
    pub set_auths: std::vec::Vec<QuorvanAuthorizationEntry>,
    /// Mocked authorizations given with `mock_auths`: (address, contract, function name).
    pub mock_auths: std::vec::Vec<(ScAddress, ScAddress, std::string::String)>,
    /// Every authorization is mocked.
    pub mock_all_auths: bool,
    /// Mocked authorizations may be for calls that are not the root call.
    pub allow_non_root_auth: bool,
}

/// One contract call as the host saw it.
#[derive(Clone, Debug)]
pub struct CallRecord {
    /// The called contract.
    pub contract: ScAddress,
    /// The called function.
    pub function: std::string::String,
    /// The arguments.
    pub args: std::vec::Vec<Val>,
    /// The authorization settings in effect when the call started.
    pub auth: AuthManager,
    /// Whether the caller was itself a contract.
    pub from_contract: bool,
}

struct State {
    objects: std::vec::Vec<Obj>,
    symbols: BTreeMap<std::vec::Vec<u8>, u32>,
    contracts: BTreeMap<[u8; 32], Rc<dyn ContractFunctionSet>>,
    next_address: u64,
    depth: usize,
    auth: AuthManager,
    calls: std::vec::Vec<CallRecord>,
}

/// The host behind an environment.
pub struct Host {
    state: RefCell<State>,
}

impl Host {
    /// The current authorization settings.
    pub fn snapshot_auth_manager(&self) -> Result<AuthManager, HostError> {
        Ok(self.state.borrow().auth.clone())
    }

    /// Replaces the authorization settings.
    pub fn set_auth_manager(&self, auth: AuthManager) -> Result<(), HostError> {
        self.state.borrow_mut().auth = auth;
        Ok(())
    }
}

/// The environment of a contract: a cheap handle to a shared host.
#[derive(Clone)]
pub struct Env {
    host: Rc<Host>,
}

impl Default for Env {
    fn default() -> Self {
        Env {
            host: Rc::new(Host {
                state: RefCell::new(State {
                    objects: std::vec::Vec::new(),
                    symbols: BTreeMap::new(),
                    contracts: BTreeMap::new(),
                    next_address: 0,
                    depth: 0,
                    auth: AuthManager::default(),
                    calls: std::vec::Vec::new(),
                }),
            }),
        }
    }
}

impl core::fmt::Debug for Env {
    fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
        f.write_str("Env")
    }
}

fn value_error(message: impl Into<std::string::String>) -> HostError {
    HostError::new(ScErrorType::Value, message)
}

fn object_error(message: impl Into<std::string::String>) -> HostError {
    HostError::new(ScErrorType::Object, message)
}

impl Env {
    /// The host.
    pub fn host(&self) -> &Host {
        &self.host
    }

    /// True while a contract function runs.
    pub fn in_contract(&self) -> bool {
        self.host.state.borrow().depth > 0
    }

    pub(crate) fn add_object(&self, obj: Obj) -> Val {
        let mut st = self.host.state.borrow_mut();
        let h = st.objects.len() as u32;
        st.objects.push(obj);
        Val(Repr::Object(h))
    }

    pub(crate) fn object(&self, v: Val) -> Result<Obj, HostError> {
        match v.0 {
            Repr::Object(h) => self
                .host
                .state
                .borrow()
                .objects
                .get(h as usize)
                .cloned()
                .ok_or_else(|| object_error(format!("no object with handle {}", h))),
            _ => Err(object_error("value is not an object")),
        }
    }

    pub(crate) fn vec_items(&self, v: Val) -> Result<std::vec::Vec<Val>, HostError> {
        match self.object(v)? {
            Obj::Vec(items) => Ok(items),
            _ => Err(object_error("object is not a vector")),
        }
    }

    pub(crate) fn map_entries(&self, v: Val) -> Result<std::vec::Vec<(Val, Val)>, HostError> {
        match self.object(v)? {
            Obj::Map(entries) => Ok(entries),
            _ => Err(object_error("object is not a map")),
        }
    }

    /// A symbol value from its text: small when at most 9 bytes, else an interned object.
    pub(crate) fn symbol_from_bytes(&self, b: &[u8]) -> Result<Val, HostError> {
        if b.len() > SYMBOL_MAX_LEN {
            return Err(value_error(format!("symbol too long: {} bytes", b.len())));
        }
        if let Some(&c) = b
            .iter()
            .find(|&&c| !(c == b'_' || c.is_ascii_alphanumeric()))
        {
            return Err(value_error(format!("symbol bad char: {}", c)));
        }
        if b.len() <= 9 {
            // Checked above: every byte is a symbol character.
            let s = core::str::from_utf8(b).map_err(|_| value_error("symbol is not UTF-8"))?;
            return Ok(Symbol::short(s).to_val());
        }
        if let Some(&h) = self.host.state.borrow().symbols.get(b) {
            return Ok(Val(Repr::Object(h)));
        }
        let v = self.add_object(Obj::Symbol(b.to_vec()));
        if let Repr::Object(h) = v.0 {
            self.host.state.borrow_mut().symbols.insert(b.to_vec(), h);
        }
        Ok(v)
    }

    /// The text of a symbol value.
    pub(crate) fn symbol_bytes(&self, v: Val) -> Result<std::vec::Vec<u8>, HostError> {
        match v.0 {
            Repr::SmallSymbol(raw) => Ok(symbol_text_small(raw)),
            Repr::Object(_) => match self.object(v)? {
                Obj::Symbol(b) => Ok(b),
                _ => Err(object_error("object is not a symbol")),
            },
            _ => Err(value_error("value is not a symbol")),
        }
    }

    /// Orders two values by their contents (objects compared deeply), as the host orders map
    /// keys. Values that cannot be read compare as `None`.
    pub(crate) fn compare(&self, a: Val, b: Val) -> Result<Ordering, HostError> {
        if a == b {
            return Ok(Ordering::Equal);
        }
        let mut depth = Depth::default();
        let x = val_to_scval(self, a, &mut depth).map_err(|_| value_error("unreadable value"))?;
        let y = val_to_scval(self, b, &mut depth).map_err(|_| value_error("unreadable value"))?;
        Ok(x.cmp(&y))
    }

    /// A fresh address identifier; `kind` is its first byte (0 accounts, 1 contracts).
    pub(crate) fn next_address_id(&self, kind: u8) -> [u8; 32] {
        let mut st = self.host.state.borrow_mut();
        st.next_address += 1;
        let mut id = [0u8; 32];
        id[0] = kind;
        id[24..].copy_from_slice(&st.next_address.to_be_bytes());
        id
    }

    /// Registers a contract at a new address and returns that address.
    pub fn register_contract<T: ContractFunctionSet + 'static>(&self, contract: T) -> Address {
        let id = self.next_address_id(1);
        self.host
            .state
            .borrow_mut()
            .contracts
            .insert(id, Rc::new(contract));
        Address::from_id(self, id)
    }

    /// The calls made so far, in the order they started.
    pub fn calls(&self) -> std::vec::Vec<CallRecord> {
        self.host.state.borrow().calls.clone()
    }

    /// Authorization entries for the calls that follow.
    pub fn set_auths(&self, auths: &[QuorvanAuthorizationEntry]) {
        self.host.state.borrow_mut().auth.set_auths = auths.to_vec();
    }

    /// Mocked authorizations for the calls that follow.
    pub fn mock_auths(&self, auths: &[MockAuth]) {
        self.host.state.borrow_mut().auth.mock_auths = auths
            .iter()
            .map(|a| {
                (
                    ScAddress(a.address.id()),
                    ScAddress(a.contract.id()),
                    a.fn_name.into(),
                )
            })
            .collect();
    }

    /// Mocks every authorization of the calls that follow.
    pub fn mock_all_auths(&self) {
        let mut st = self.host.state.borrow_mut();
        st.auth.mock_all_auths = true;
        st.auth.allow_non_root_auth = false;
    }

    /// Mocks every authorization, also those that are not for the root call.
    pub fn mock_all_auths_allowing_non_root_auth(&self) {
        let mut st = self.host.state.borrow_mut();
        st.auth.mock_all_auths = true;
        st.auth.allow_non_root_auth = true;
    }

    /// Calls `func` of the contract at `address`; a failure of the callee, or a result of another
    /// type than `T`, panics.
    pub fn invoke_contract<T>(&self, address: &Address, func: &Symbol, args: Vec<Val>) -> T
    where
        T: TryFromVal<Env, Val>,
        T::Error: core::fmt::Debug,
    {
        match self.call(address, func, args) {
            Ok(Ok(v)) => match T::try_from_val(self, &v) {
                Ok(t) => t,
                Err(e) => panic!("contract returned a value of another type: {:?}", e),
            },
            Ok(Err(e)) => panic!("contract call failed: {:?}", e),
            Err(payload) => resume_unwind(payload),
        }
    }

    /// Calls `func` of the contract at `address`. The outer `Ok` is a returned value, converted or
    /// not; the outer `Err` a failure of the callee, converted to `E` where it can be.
    #[allow(clippy::type_complexity)]
    pub fn try_invoke_contract<T, E>(
        &self,
        address: &Address,
        func: &Symbol,
        args: Vec<Val>,
    ) -> Result<Result<T, T::Error>, Result<E, InvokeError>>
    where
        T: TryFromVal<Env, Val>,
        E: TryFrom<InvokeError>,
        E::Error: Into<InvokeError>,
    {
        let failure = match self.call(address, func, args) {
            Ok(Ok(v)) => return Ok(T::try_from_val(self, &v)),
            Ok(Err(e)) => e,
            Err(_) => InvokeError::Abort,
        };
        Err(E::try_from(failure).map_err(Into::into))
    }

    /// Runs one call. `Err` holds the payload of a panic of the callee.
    #[allow(clippy::type_complexity)]
    fn call(
        &self,
        address: &Address,
        func: &Symbol,
        args: Vec<Val>,
    ) -> Result<Result<Val, InvokeError>, Box<dyn std::any::Any + Send>> {
        let name_bytes = self
            .symbol_bytes(func.to_val())
            .expect("function name is not a symbol");
        let name = std::string::String::from_utf8(name_bytes).expect("symbols are ASCII");
        let args: std::vec::Vec<Val> = self.vec_items(args.to_val()).expect("arguments vector");
        let id = address.id();
        let contract = {
            let mut st = self.host.state.borrow_mut();
            let record = CallRecord {
                contract: ScAddress(id),
                function: name.clone(),
                args: args.clone(),
                auth: st.auth.clone(),
                from_contract: st.depth > 0,
            };
            st.calls.push(record);
            st.contracts.get(&id).cloned()
        };
        let contract = match contract {
            Some(c) => c,
            None => return Ok(Err(InvokeError::Abort)),
        };
        self.host.state.borrow_mut().depth += 1;
        let env = self.clone();
        let outcome = catch_unwind(AssertUnwindSafe(|| contract.call(&name, env, &args)));
        self.host.state.borrow_mut().depth -= 1;
        Ok(match outcome? {
            None => Err(InvokeError::Abort),
            Some(Val(Repr::Error(e))) => Err(InvokeError::from(e)),
            Some(v) => Ok(v),
        })
    }
}

/// The host operations that generated conversions call.
pub trait EnvBase {
    /// Fills `vals` with the values of `keys` in `map`, which must hold exactly those keys in
    /// that order.
    fn map_unpack_to_slice(
        &self,
        map: MapObject,
        keys: &[&'static str],
        vals: &mut [Val],
    ) -> Result<Val, HostError>;

    /// A new map of `keys` to `vals`; the keys must be strictly increasing and as many as the
    /// values.
    fn map_new_from_slices(
        &self,
        keys: &[&'static str],
        vals: &[Val],
    ) -> Result<MapObject, HostError>;

    /// Fills `vals` with the elements of `vec`, which must have exactly `vals.len()` of them.
    fn vec_unpack_to_slice(&self, vec: VecObject, vals: &mut [Val]) -> Result<Val, HostError>;

    /// A new vector of `vals`.
    fn vec_new_from_slice(&self, vals: &[Val]) -> Result<VecObject, HostError>;

    /// The position of the symbol `sym` among `strs`; a symbol that is none of them fails.
    fn symbol_index_in_strs(&self, sym: Val, strs: &[&str]) -> Result<u32, HostError>;
}

impl EnvBase for Env {
    fn map_unpack_to_slice(
        &self,
        map: MapObject,
        keys: &[&'static str],
        vals: &mut [Val],
    ) -> Result<Val, HostError> {
        let entries = self.map_entries(map.into())?;
        if entries.len() != keys.len() || vals.len() != keys.len() {
            return Err(value_error(format!(
                "map of {} entries unpacked with {} keys into {} values",
                entries.len(),
                keys.len(),
                vals.len()
            )));
        }
        for (i, ((k, v), want)) in entries.iter().zip(keys).enumerate() {
            let have = self.symbol_bytes(*k)?;
            if have != want.as_bytes() {
                return Err(value_error(format!(
                    "map key {} is {:?}, expected {:?}",
                    i,
                    std::string::String::from_utf8_lossy(&have),
                    want
                )));
            }
            vals[i] = *v;
        }
        Ok(Val::VOID)
    }

    fn map_new_from_slices(
        &self,
        keys: &[&'static str],
        vals: &[Val],
    ) -> Result<MapObject, HostError> {
        if keys.len() != vals.len() {
            return Err(value_error(format!(
                "{} keys for {} values",
                keys.len(),
                vals.len()
            )));
        }
        if let Some(w) = keys.windows(2).find(|w| w[0].as_bytes() >= w[1].as_bytes()) {
            return Err(value_error(format!(
                "map keys not strictly increasing: {:?}, {:?}",
                w[0], w[1]
            )));
        }
        let mut entries = std::vec::Vec::with_capacity(keys.len());
        for (k, v) in keys.iter().zip(vals) {
            self.check_val(*v)?;
            entries.push((self.symbol_from_bytes(k.as_bytes())?, *v));
        }
        match self.add_object(Obj::Map(entries)).0 {
            Repr::Object(h) => Ok(MapObject(h)),
            _ => unreachable!(),
        }
    }

    fn vec_unpack_to_slice(&self, vec: VecObject, vals: &mut [Val]) -> Result<Val, HostError> {
        let items = self.vec_items(vec.into())?;
        if items.len() != vals.len() {
            return Err(value_error(format!(
                "vector of {} elements unpacked into {} values",
                items.len(),
                vals.len()
            )));
        }
        vals.copy_from_slice(&items);
        Ok(Val::VOID)
    }

    fn vec_new_from_slice(&self, vals: &[Val]) -> Result<VecObject, HostError> {
        for v in vals {
            self.check_val(*v)?;
        }
        match self.add_object(Obj::Vec(vals.to_vec())).0 {
            Repr::Object(h) => Ok(VecObject(h)),
            _ => unreachable!(),
        }
    }

    fn symbol_index_in_strs(&self, sym: Val, strs: &[&str]) -> Result<u32, HostError> {
        let text = self.symbol_bytes(sym)?;
        strs.iter()
            .position(|s| s.as_bytes() == text.as_slice())
            .map(|i| i as u32)
            .ok_or_else(|| {
                value_error(format!(
                    "symbol {:?} not found in {:?}",
                    std::string::String::from_utf8_lossy(&text),
                    strs
                ))
            })
    }
}

impl Env {
    /// Fails for a handle that names no object of this host.
    pub(crate) fn check_val(&self, v: Val) -> Result<(), HostError> {
        if let Repr::Object(_) = v.0 {
            self.object(v)?;
        }
        Ok(())
    }
}

impl From<Error> for HostError {
    fn from(e: Error) -> Self {
        HostError {
            error: e,
            message: format!("{:?}", e),
        }
    }
}

impl From<xdr::Error> for HostError {
    fn from(e: xdr::Error) -> Self {
        value_error(format!("{:?}", e))
    }
}

impl From<ConversionError> for HostError {
    fn from(_: ConversionError) -> Self {
        value_error("conversion error")
    }
}
