// Error enums: each case is a contract error code; conversions to and from
// `Error` and `InvokeError`, no XDR conversions and no prototype.

/// Why a transfer failed.
#[contracterror(lib = "bank")]
#[derive(Clone, Copy)]
pub enum TransferError {
    /// Not enough funds.
    Insufficient = 1,
    Frozen = 2,
}

#[contracterror(crate_path = "crate::sdk")]
pub(crate) enum Private {
    A = 100,
}

#[contracterror(export = true)]
pub enum Empty {}
