// Names of the SDK crate's items that generated code refers to, gathered in
// one place. Generated code reaches them through the invocation's crate path
// (`kCrateName` by default); paths below are relative to it.
#pragma once

#include <string_view>

namespace quorvan::macros::sdk {

// The SDK crate's name: the default crate path, and the fixed path of code
// generated from an imported spec.
inline constexpr std::string_view kCrateName = "quorvan_sdk";
// The crate path of code inside the SDK crate itself.
inline constexpr std::string_view kCrateSelf = "crate";

// The environment and its methods.
inline constexpr std::string_view kEnv = "Env";
// Every value in this header is a single word without `::`, `!` or parentheses, so the code that
// builds a path or a call has to add them. The prefix of a constant's name is not part of its
// text: kEnvInContract holds `in_contract` alone.
inline constexpr std::string_view kEnvInContract = "in_contract";
inline constexpr std::string_view kEnvHost = "host";
inline constexpr std::string_view kHostSnapshotAuthManager = "snapshot_auth_manager";
inline constexpr std::string_view kHostSetAuthManager = "set_auth_manager";
inline constexpr std::string_view kEnvSetAuths = "set_auths";
inline constexpr std::string_view kEnvMockAuths = "mock_auths";
inline constexpr std::string_view kEnvMockAllAuths = "mock_all_auths";
// Starts with the whole text of kEnvMockAllAuths, so a search and replace on the shorter name
// would change this one too.
inline constexpr std::string_view kEnvMockAllAuthsAllowingNonRootAuth =
    "mock_all_auths_allowing_non_root_auth";
inline constexpr std::string_view kEnvInvokeContract = "invoke_contract";
inline constexpr std::string_view kEnvTryInvokeContract = "try_invoke_contract";

// Values and objects.
inline constexpr std::string_view kVal = "Val";
// Rust names are case-sensitive, and the C++ build cannot check them. A misspelling here shows up
// only when generated code that uses the name is compiled.
inline constexpr std::string_view kValVoid = "VOID";
inline constexpr std::string_view kToVal = "to_val";
inline constexpr std::string_view kAddress = "Address";
inline constexpr std::string_view kMapObject = "MapObject";
inline constexpr std::string_view kVecObject = "VecObject";
inline constexpr std::string_view kConversionError = "ConversionError";

// Symbols and vectors.
inline constexpr std::string_view kSymbol = "Symbol";
// `short` and `new` are keywords in C++ but ordinary identifiers in Rust, so they can be written
// as they stand, without the raw `r#` form.
inline constexpr std::string_view kSymbolShort = "short";
inline constexpr std::string_view kSymbolNew = "new";
// The snake-case function name; kTryFromVal below holds the camel-case `TryFromVal`. The two
// constants are not interchangeable.
inline constexpr std::string_view kTryFromValFn = "try_from_val";
inline constexpr std::string_view kToSymbolVal = "to_symbol_val";
inline constexpr std::string_view kVec = "Vec";
inline constexpr std::string_view kVecTryIter = "try_iter";
// Differs from kVec only in case. The `!` of a macro call is not included.
inline constexpr std::string_view kVecMacro = "vec";

// Errors.
inline constexpr std::string_view kError = "Error";
inline constexpr std::string_view kErrorFromContractError = "from_contract_error";
inline constexpr std::string_view kErrorIsType = "is_type";
inline constexpr std::string_view kErrorGetCode = "get_code";
inline constexpr std::string_view kInvokeError = "InvokeError";
inline constexpr std::string_view kInvokeErrorAbort = "Abort";
// Same text as kScErrorTypeContract, but under a different type. They stay separate constants so
// that one can change without the other.
inline constexpr std::string_view kInvokeErrorContract = "Contract";

// Conversion traits and the environment's slice functions.
inline constexpr std::string_view kTryFromVal = "TryFromVal";
// `Error` is held by three constants: this one, kError and kXdrError. The path written before it
// decides which item is meant, so choose the constant by its place in the path, not by its text.
inline constexpr std::string_view kTryFromValError = "Error";
inline constexpr std::string_view kTryIntoVal = "TryIntoVal";
inline constexpr std::string_view kIntoVal = "IntoVal";
inline constexpr std::string_view kFromVal = "FromVal";
inline constexpr std::string_view kTryFromValForContractFn = "TryFromValForContractFn";
inline constexpr std::string_view kUnwrapModule = "unwrap";
inline constexpr std::string_view kUnwrapOptimized = "UnwrapOptimized";
inline constexpr std::string_view kEnvBase = "EnvBase";
inline constexpr std::string_view kMapUnpackToSlice = "map_unpack_to_slice";
// Plural `slices` here, but singular `slice` in kVecNewFromSlice; the two names do not follow one
// pattern.
inline constexpr std::string_view kMapNewFromSlices = "map_new_from_slices";
inline constexpr std::string_view kVecUnpackToSlice = "vec_unpack_to_slice";
inline constexpr std::string_view kVecNewFromSlice = "vec_new_from_slice";
inline constexpr std::string_view kSymbolIndexInStrs = "symbol_index_in_strs";

// The `xdr` module.
inline constexpr std::string_view kXdr = "xdr";
inline constexpr std::string_view kScVal = "ScVal";
// `Map`, `Vec` and `Symbol` repeat the texts of kMap, kVec and kSymbol. Written after `ScVal` they
// name something other than the items directly under the crate path, so a rename on one side must
// not be carried to the other.
inline constexpr std::string_view kScValMap = "Map";
inline constexpr std::string_view kScValVec = "Vec";
inline constexpr std::string_view kScValSymbol = "Symbol";
inline constexpr std::string_view kScValU32 = "U32";
inline constexpr std::string_view kScVec = "ScVec";
inline constexpr std::string_view kScMap = "ScMap";
inline constexpr std::string_view kScMapSortedFrom = "sorted_from";
inline constexpr std::string_view kScMapEntry = "ScMapEntry";
// Keeps its `Sc` prefix, whereas kScValSymbol is the bare `Symbol`.
inline constexpr std::string_view kScSymbol = "ScSymbol";
inline constexpr std::string_view kScSymbolToUtf8String = "to_utf8_string";
inline constexpr std::string_view kValidate = "Validate";
inline constexpr std::string_view kScErrorType = "ScErrorType";
inline constexpr std::string_view kScErrorTypeContract = "Contract";
inline constexpr std::string_view kXdrError = "Error";
inline constexpr std::string_view kXdrErrorInvalid = "Invalid";
inline constexpr std::string_view kQuorvanAuthorizationEntry = "QuorvanAuthorizationEntry";

// Test support.
inline constexpr std::string_view kTestutils = "testutils";
inline constexpr std::string_view kContractFunctionF = "ContractFunctionF";
inline constexpr std::string_view kContractFunctionRegister = "ContractFunctionRegister";
inline constexpr std::string_view kContractFunctionSet = "ContractFunctionSet";
inline constexpr std::string_view kMockAuth = "MockAuth";
inline constexpr std::string_view kArbitraryModule = "arbitrary";
inline constexpr std::string_view kQuorvanArbitrary = "QuorvanArbitrary";
inline constexpr std::string_view kArbitraryPrototype = "Prototype";
// Differs from kArbitraryModule only in its capital letter.
inline constexpr std::string_view kArbitraryDerive = "Arbitrary";
// A path that began with this word would reach Rust's standard library, so what stands before it
// matters.
inline constexpr std::string_view kArbitraryStd = "std";
inline constexpr std::string_view kReexportsForMacros = "reexports_for_macros";
inline constexpr std::string_view kCtorModule = "ctor";
// Equal to kCtorModule, so a path through both repeats the word: `ctor::ctor`.
inline constexpr std::string_view kCtor = "ctor";

// This library's macros as the SDK re-exports them.
inline constexpr std::string_view kMacroContractclient = "contractclient";
// These texts match the enumerator names of Macro, such as Macro::contractspecfn. Renaming a macro
// means changing its text here as well, since nothing ties the two together at compile time.
inline constexpr std::string_view kMacroContractspecfn = "contractspecfn";
inline constexpr std::string_view kMacroContracttype = "contracttype";
inline constexpr std::string_view kMacroContracterror = "contracterror";
inline constexpr std::string_view kMacroContractfile = "contractfile";

// Types that code generated from an imported spec writes.
inline constexpr std::string_view kTimepoint = "Timepoint";
inline constexpr std::string_view kDuration = "Duration";
// Rust's primitive integers end at 128 bits, so the 256-bit types have to be named through the
// crate.
inline constexpr std::string_view kU256 = "U256";
inline constexpr std::string_view kI256 = "I256";
inline constexpr std::string_view kBytes = "Bytes";
// Where the standard prelude is in scope, a bare `String` is Rust's own type; the crate path in
// front selects the SDK's. The same holds for kVec.
inline constexpr std::string_view kString = "String";
inline constexpr std::string_view kMap = "Map";
// The `N` belongs to the name and is not replaced by a length.
inline constexpr std::string_view kBytesN = "BytesN";

}  // namespace quorvan::macros::sdk
