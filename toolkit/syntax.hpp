// The Rust syntax tree: items, types, paths, generics and signatures, as the
// derivations read them.
//
// Every node is a view into the token trees it was parsed from: it keeps the
// run of trees it covers (`tokens`), so the node prints back as exactly those
// trees, origins included, and its first and last span mark it for errors.
// Function bodies, patterns other than plain names, and expressions stay
// token runs; types and paths are structured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/token.hpp"

namespace quorvan::toolkit {

// A handle on one stream of a parsed input: the input itself or a group's
// content inside it. Every handle keeps the whole input alive, so the stream
// it points at lives as long as the handle. Its count is not atomic: a parse
// result and its copies stay on the thread of the invocation that made them.
class StreamRef {
 public:
  StreamRef() = default;
  StreamRef(const StreamRef& o) noexcept : owner_(o.owner_), stream_(o.stream_) {
    if (owner_) ++owner_->refs;
  }
  StreamRef(StreamRef&& o) noexcept : owner_(o.owner_), stream_(o.stream_) {
    o.owner_ = nullptr;
    o.stream_ = nullptr;
  }
  StreamRef& operator=(const StreamRef& o) noexcept {
    if (o.owner_) ++o.owner_->refs;
    drop();
    owner_ = o.owner_;
    stream_ = o.stream_;
    return *this;
  }
  // Swaps: `o` is left with the old value and releases it (most targets
  // are fresh nodes, so there is nothing to release).
  StreamRef& operator=(StreamRef&& o) noexcept {
    std::swap(owner_, o.owner_);
    std::swap(stream_, o.stream_);
    return *this;
  }
  ~StreamRef() { drop(); }

  // A handle on a copy of `tokens` (the top-level trees; groups share their
  // content).
  static StreamRef copy_of(const TokenStream& tokens);
  // A handle on `tokens` itself.
  static StreamRef owning(TokenStream tokens);
  static StreamRef shared(std::shared_ptr<const TokenStream> tokens);
  // A handle on `s`, a stream inside the input that `input` holds.
  StreamRef(const StreamRef& input, const TokenStream* s) noexcept
      : owner_(input.owner_), stream_(s) {
    if (owner_) ++owner_->refs;
  }

  const TokenStream* get() const { return stream_; }
  const TokenStream& operator*() const { return *stream_; }
  const TokenStream* operator->() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }
  // Same stream (not: equal trees).
  friend bool operator==(const StreamRef& a, const StreamRef& b) { return a.stream_ == b.stream_; }

 private:
  struct Owner {
    std::size_t refs = 1;
    std::shared_ptr<const TokenStream> shared;
    TokenStream own;
  };
  void drop() {
    if (owner_ && --owner_->refs == 0) destroy(owner_);
  }
  static void destroy(Owner* o);

  Owner* owner_ = nullptr;
  const TokenStream* stream_ = nullptr;
};

// A contiguous run of trees of one stream of a parsed input (see StreamRef).
// Copying a range is cheap: the stream is shared, not copied.
struct TokenRange {
  StreamRef stream;
  std::uint32_t begin_index = 0;
  std::uint32_t end_index = 0;

  bool empty() const { return begin_index == end_index; }
  std::size_t size() const { return end_index - begin_index; }
  const TokenTree& operator[](std::size_t i) const { return (*stream)[begin_index + i]; }
  const TokenTree* begin() const { return empty() ? nullptr : stream->data() + begin_index; }
  const TokenTree* end() const { return empty() ? nullptr : stream->data() + end_index; }
  const TokenTree& front() const { return (*this)[0]; }
  const TokenTree& back() const { return (*this)[size() - 1]; }
  // Span of the first / last tree; the call site for an empty range.
  SpanId first() const { return empty() ? kCallSite : front().span; }
  SpanId last() const { return empty() ? kCallSite : back().span; }
  // The trees, copied out (groups keep their shared content and origins).
  TokenStream to_stream() const;
};

// A range over a stream of its own (for nodes built from new tokens).
TokenRange range_of(TokenStream tokens);

// Common part of every node: its trees and their first and last span.
struct Node {
  TokenRange tokens;
  SpanId first() const { return tokens.first(); }
  SpanId last() const { return tokens.last(); }
};

// An immutable heap value shared by its copies: the link of recursive nodes.
template <class T>
struct Box {
  std::shared_ptr<const T> ptr;
  Box() = default;
  explicit Box(T value) : ptr(std::make_shared<const T>(std::move(value))) {}
  explicit operator bool() const { return ptr != nullptr; }
  const T& operator*() const { return *ptr; }
  const T* operator->() const { return ptr.get(); }
};

// One tree of the stream a node views, held by address (no copy of its
// text): the node's own `tokens` keep that stream alive. It reads like a
// pointer to the tree; an unset reference tests false and reads as an empty
// tree.
class TokenRef {
 public:
  TokenRef() = default;
  TokenRef(const TokenTree& t) : tree_(&t) {}  // implicit: `ref = tree`
  TokenRef(TokenTree&&) = delete;              // would outlive a temporary

  bool has_value() const { return tree_ != nullptr; }
  explicit operator bool() const { return tree_ != nullptr; }
  const TokenTree& operator*() const { return tree_ ? *tree_ : unset(); }
  const TokenTree* operator->() const { return &**this; }
  operator const TokenTree&() const { return **this; }

 private:
  static const TokenTree& unset();
  const TokenTree* tree_ = nullptr;
};

// An optional part kept on the heap: one null word when absent, so a node
// pays little for the parts it rarely has. Reads like std::optional; copies
// are deep.
template <class T>
class Opt {
 public:
  Opt() = default;
  Opt(std::nullopt_t) {}
  Opt(T value) : p_(new T(std::move(value))) {}
  Opt(const Opt& o) : p_(o.p_ ? new T(*o.p_) : nullptr) {}
  Opt(Opt&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  // The new value is made (or taken) before the old one ends, so `o` may be
  // part of the old one.
  Opt& operator=(const Opt& o) {
    if (this != &o) replace(o.p_ ? new T(*o.p_) : nullptr);
    return *this;
  }
  Opt& operator=(Opt&& o) noexcept {
    if (this != &o) {
      T* taken = o.p_;
      o.p_ = nullptr;
      replace(taken);
    }
    return *this;
  }
  Opt& operator=(std::nullopt_t) {
    replace(nullptr);
    return *this;
  }
  ~Opt() { delete p_; }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_; }
  const T* operator->() const { return p_; }
  // A fresh value in place of any present one.
  T& emplace() {
    replace(new T());
    return *p_;
  }
  void reset() { replace(nullptr); }

 private:
  // Owns `fresh` and ends the old value. A plain pointer: a unique_ptr per
  // node type costs every file that includes this header its instantiation.
  void replace(T* fresh) noexcept {
    T* old = p_;
    p_ = fresh;
    delete old;
  }
  T* p_ = nullptr;
};

// A list that keeps up to `N` elements in place and more on the heap: most
// paths have one segment, so most need no allocation. Reads like
// std::vector (contiguous, `T*` iterators).
template <class T, std::size_t N>
class SmallVec {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  SmallVec() = default;
  SmallVec(const SmallVec& o) { copy_from(o); }
  SmallVec(SmallVec&& o) noexcept { take(o); }
  SmallVec& operator=(const SmallVec& o) {
    if (this != &o) {
      clear();
      copy_from(o);
    }
    return *this;
  }
  SmallVec& operator=(SmallVec&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~SmallVec() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return heap_ ? heap_ : local(); }
  const T* data() const { return heap_ ? heap_ : local(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void reserve(std::size_t n) {
    if (n > cap_) grow(n);
  }
  template <class... A>
  T& emplace_back(A&&... a) {
    if (size_ == cap_) {
      // The new element is built before the old ones move, so `a` may refer
      // to one of them.
      std::size_t n = cap_ * 2;
      T* fresh = std::allocator<T>().allocate(n);
      T* made = ::new (static_cast<void*>(fresh + size_)) T(std::forward<A>(a)...);
      move_into(fresh);
      adopt(fresh, n);
      ++size_;
      return *made;
    }
    T* made = ::new (static_cast<void*>(data() + size_)) T(std::forward<A>(a)...);
    ++size_;
    return *made;
  }
  void push_back(const T& v) { emplace_back(v); }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void clear() {
    T* d = data();
    for (std::size_t i = 0; i < size_; ++i) d[i].~T();
    size_ = 0;
  }

 private:
  T* local() { return std::launder(reinterpret_cast<T*>(buf_)); }
  const T* local() const { return std::launder(reinterpret_cast<const T*>(buf_)); }

  // Moves the elements to `fresh` and ends them here.
  void move_into(T* fresh) {
    T* d = data();
    for (std::size_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) T(std::move(d[i]));
      d[i].~T();
    }
  }
  void adopt(T* fresh, std::size_t n) {
    if (heap_) std::allocator<T>().deallocate(heap_, cap_);
    heap_ = fresh;
    cap_ = n;
  }
  void grow(std::size_t n) {
    T* fresh = std::allocator<T>().allocate(n);
    move_into(fresh);
    adopt(fresh, n);
  }
  void copy_from(const SmallVec& o) {
    reserve(o.size_);
    for (const T& x : o) emplace_back(x);
  }
  void release() {
    clear();
    if (heap_) std::allocator<T>().deallocate(heap_, cap_);
    heap_ = nullptr;
    cap_ = N;
  }
  void take(SmallVec& o) {
    if (o.heap_) {
      heap_ = o.heap_;
      cap_ = o.cap_;
      size_ = o.size_;
      o.heap_ = nullptr;
      o.cap_ = N;
      o.size_ = 0;
      return;
    }
    T* d = o.local();
    for (std::size_t i = 0; i < o.size_; ++i) {
      ::new (static_cast<void*>(local() + i)) T(std::move(d[i]));
      d[i].~T();
    }
    size_ = o.size_;
    o.size_ = 0;
  }

  alignas(T) unsigned char buf_[sizeof(T) * N];
  T* heap_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = N;
};

struct Type;
struct GenericArg;
struct TypeParamBound;

// `'name`: the quote punct and the identifier after it (`ident.text` is the
// name without the quote: `a`, `static`, `_`).
struct Lifetime : Node {
  TokenRef ident;
  // The lifetime as written: "'a".
  std::string text() const { return "'" + ident->text; }
};

// An expression, kept as its trees. The parser only finds where it ends.
struct Expr : Node {};

// `<...>` arguments of a path segment.
struct AngleArgs : Node {
  bool turbofish = false;  // written `::<...>`
  std::vector<GenericArg> args;
};

// `(A, B) -> C` arguments of a path segment (the `Fn` traits' sugar).
struct ParenArgs : Node {
  std::vector<Type> inputs;
  Box<Type> output;  // empty when no `->` is written
};

enum class PathArgsKind : std::uint8_t { None, Angle, Paren };

// One segment: an identifier (`foo`, `Self`, `crate`, `$crate`, `r#type`)
// and its arguments.
struct PathSegment : Node {
  TokenRef ident;
  PathArgsKind args_kind = PathArgsKind::None;
  AngleArgs angle;       // args_kind == Angle
  Opt<ParenArgs> paren;  // args_kind == Paren
};

// `[::] seg :: seg ...`. A path read from an invisible group keeps the group
// as its tokens and the segments of its content.
struct Path : Node {
  bool leading_colon = false;
  SmallVec<PathSegment, 1> segments;
  // The only segment's identifier when the path is a single bare identifier
  // without arguments or leading `::`; null otherwise.
  const TokenTree* get_ident() const;
};

enum class TypeKind : std::uint8_t {
  Path,         // `a::B<C>`, `<T as Trait>::Assoc`, `Self`
  Tuple,        // `()`, `(A,)`, `(A, B)`
  Paren,        // `(A)`
  Reference,    // `&'a mut T`
  Ptr,          // `*const T`, `*mut T`
  Array,        // `[T; N]`
  Slice,        // `[T]`
  BareFn,       // `for<'a> unsafe extern "C" fn(x: A, ...) -> B`
  ImplTrait,    // `impl A + B`
  TraitObject,  // `dyn A + 'a`, or a bare `A + B`
  Never,        // `!`
  Infer,        // `_`
  Macro,        // `m!(...)`
  Group,        // an invisible (None-delimited) group holding a type
};

// `<T as Trait>::` in front of a path. `position` counts the segments of
// `Type::path` that belong to the trait (0 for `<T>::Assoc`).
struct QSelf : Node {
  Box<Type> type;
  bool has_as = false;
  std::size_t position = 0;
};

// One parameter of a function-pointer type: an optional name and a type.
struct BareFnArg;

// `for<'a, 'b>` in front of a bound, predicate or function-pointer type.
struct BoundLifetimes : Node {
  std::vector<Lifetime> lifetimes;
};

// A type of any Rust form. The fields used depend on `kind`.
struct Type : Node {
  TypeKind kind = TypeKind::Path;
  // The flags sit together, beside `kind`. Reference: `mut`. Ptr: `mut`
  // (else `const`). ImplTrait, TraitObject: `dyn_token`, written with `dyn`.
  // BareFn: `unsafe`.
  bool is_mut = false;
  bool dyn_token = false;
  bool is_unsafe = false;

  // Path: the path (after the qualified-self part, whose trait segments come
  // first). Macro: the macro's path.
  Opt<QSelf> qself;
  Path path;

  // Tuple: the elements. Paren, Reference, Ptr, Array, Slice, Group: the one
  // inner type.
  std::vector<Type> elems;

  // Reference: the optional lifetime.
  std::optional<Lifetime> lifetime;

  // Array: the length expression.
  Expr len;

  // ImplTrait, TraitObject: the bounds.
  std::vector<TypeParamBound> bounds;

  // BareFn.
  Opt<BoundLifetimes> for_lifetimes;
  Opt<TokenRange> abi;  // `extern` and its optional string literal
  std::vector<BareFnArg> fn_inputs;
  Opt<TokenRange> variadic;  // `...` (with its attributes / name)
  Box<Type> fn_output;       // empty when no `->` is written

  // Macro: the delimited group after `!`.
  TokenRange mac_group;

  // The inner type of Paren, Reference, Ptr, Array, Slice and Group.
  const Type& elem() const { return elems.front(); }
};

struct BareFnArg : Node {
  TokenRef name;  // `x` or `_` when written `x: T`
  Type ty;
};

enum class BoundKind : std::uint8_t {
  Trait,     // `?Sized`, `for<'a> Fn(&'a u8)`, `(Trait)`, `~const Trait`
  Lifetime,  // `'a`
  Use,       // `use<'a, T>`
};

// One `+`-separated bound.
struct TypeParamBound : Node {
  BoundKind kind = BoundKind::Trait;
  bool maybe = false;          // `?Trait`
  bool parenthesized = false;  // `(Trait)`
  Opt<BoundLifetimes> for_lifetimes;
  Path path;          // Trait
  Lifetime lifetime;  // Lifetime
};

enum class GenericArgKind : std::uint8_t {
  Lifetime,    // `'a`
  Type,        // `u32`
  Const,       // `3`, `-1`, `{ N + 1 }`, `true`, or an invisible group holding one
  AssocType,   // `Item = u8`, `Item<'a> = &'a u8`
  AssocConst,  // `N = 3`
  Constraint,  // `Item: Copy`
};

struct GenericArg : Node {
  GenericArgKind kind = GenericArgKind::Type;
  Lifetime lifetime;                 // Lifetime
  std::optional<Type> type;          // Type, AssocType
  Expr expr;                         // Const, AssocConst
  TokenRef ident;    // AssocType, AssocConst, Constraint
  Opt<AngleArgs> generics;  // the associated item's own `<...>`
  std::vector<TypeParamBound> bounds;  // Constraint
};

// An attribute: `#[path args]` (outer) or `#![path args]` (inner).
enum class AttrForm : std::uint8_t {
  Path,       // `#[inline]`
  List,       // `#[derive(Clone)]`: `args` is the delimited group
  NameValue,  // `#[doc = "text"]`: `value` is what follows `=`
};

struct Attribute : Node {
  bool inner = false;
  Path path;
  AttrForm form = AttrForm::Path;
  TokenRange args;   // List: the one group tree
  Expr value;        // NameValue
  TokenRange group;  // the `[...]` tree
};

enum class VisKind : std::uint8_t {
  Inherited,   // nothing written
  Public,      // `pub`
  Restricted,  // `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`
};

struct Visibility : Node {
  VisKind kind = VisKind::Inherited;
  // Restricted: the path inside the parentheses (`crate`, `super::super`).
  Opt<Path> path;
  bool in_token = false;  // `pub(in path)`
};

enum class GenericParamKind : std::uint8_t { Lifetime, Type, Const };

// `'a: 'b`, `T: Bound = Default`, `const N: usize = 3`.
struct GenericParam : Node {
  GenericParamKind kind = GenericParamKind::Type;
  std::vector<Attribute> attrs;
  Lifetime lifetime;                    // Lifetime
  std::vector<Lifetime> lifetime_bounds;  // Lifetime
  TokenRef ident;                      // Type, Const
  std::vector<TypeParamBound> bounds;   // Type
  Opt<Type> default_type;     // Type
  Opt<Type> const_type;       // Const
  Opt<Expr> default_value;    // Const
};

enum class WherePredicateKind : std::uint8_t { Type, Lifetime };

// `for<'a> T: Bound` or `'a: 'b + 'c`.
struct WherePredicate : Node {
  WherePredicateKind kind = WherePredicateKind::Type;
  Opt<BoundLifetimes> for_lifetimes;
  std::optional<Type> bounded;          // Type
  std::vector<TypeParamBound> bounds;   // Type
  Lifetime lifetime;                    // Lifetime
  std::vector<Lifetime> lifetime_bounds;  // Lifetime
};

struct WhereClause : Node {
  std::vector<WherePredicate> predicates;
};

// `<params>` and the where clause. `tokens` covers `<...>` only (empty when
// none is written); the where clause keeps its own tokens.
struct Generics : Node {
  std::vector<GenericParam> params;
  Opt<WhereClause> where_clause;
};

// A field of a struct, union or variant. `ident` is absent for positional
// fields.
struct Field : Node {
  std::vector<Attribute> attrs;
  Visibility vis;
  TokenRef ident;
  Type ty;
};

enum class FieldsKind : std::uint8_t {
  Named,    // `{ a: A, b: B }`
  Unnamed,  // `(A, B)`
  Unit,     // nothing
};

// The fields of a struct, union or variant. `tokens` is the one group tree
// (empty for Unit).
struct Fields : Node {
  FieldsKind kind = FieldsKind::Unit;
  std::vector<Field> fields;
};

struct Variant : Node {
  std::vector<Attribute> attrs;
  Visibility vis;
  TokenRef ident;
  Fields fields;
  Opt<Expr> discriminant;  // after `=`
};

enum class TypeItemKind : std::uint8_t { Struct, Enum, Union };

// A struct, enum or union with its attributes, visibility, name, generics
// and body.
struct TypeItem : Node {
  TypeItemKind kind = TypeItemKind::Struct;
  std::vector<Attribute> attrs;
  Visibility vis;
  TokenRef keyword;  // `struct`, `enum` or `union`
  TokenRef ident;
  Generics generics;
  Fields fields;                  // Struct, Union (Named)
  TokenRange variants_group;      // Enum: the brace tree
  std::vector<Variant> variants;  // Enum
  TokenRef semi;  // unit and tuple structs
};

// The parameter that is a receiver: `self`, `mut self`, `&self`,
// `&'a mut self`, `self: Box<Self>`.
struct Receiver : Node {
  bool reference = false;
  std::optional<Lifetime> lifetime;
  bool is_mut = false;  // `&mut self`, or the binding `mut self`
  TokenRef self_token;
  Opt<Type> ty;  // `self: Type`
};

enum class PatKind : std::uint8_t {
  Ident,  // `x`, `mut x`, `ref mut x`, `x @ pat`
  Wild,   // `_`
  Other,  // tuples, structs, references, paths, literals, ...
};

// A parameter's pattern. A `$p:pat` fragment (an invisible group) is read
// as the pattern it holds and spans the group.
struct Pat : Node {
  PatKind kind = PatKind::Other;
  bool by_ref = false;
  bool is_mut = false;
  TokenRef ident;                  // Ident
  Opt<TokenRange> subpat;  // Ident: the pattern after `@`
};

enum class FnArgKind : std::uint8_t { Receiver, Typed };

// One parameter: a receiver, or a pattern and its type.
struct FnArg : Node {
  FnArgKind kind = FnArgKind::Typed;
  std::vector<Attribute> attrs;
  Receiver receiver;  // Receiver
  Pat pat;            // Typed
  TokenRef colon;    // Typed
  Type ty;            // Typed
};

// `const async unsafe extern "C" fn name<G>(inputs) -> Output where ...`.
struct Signature : Node {
  bool is_const = false;
  bool is_async = false;
  bool is_unsafe = false;
  Opt<TokenRange> abi;
  TokenRef fn_token;
  TokenRef ident;
  Generics generics;
  TokenRange inputs_group;  // the parenthesis tree
  std::vector<FnArg> inputs;
  Opt<TokenRange> variadic;  // the last parameter when it is `...`
  std::optional<Type> output;          // after `->`
};

// A function item: attributes, visibility, signature and body.
struct ItemFn : Node {
  std::vector<Attribute> attrs;
  Visibility vis;
  Signature sig;
  TokenRange body;  // the brace tree
};

enum class AssocItemKind : std::uint8_t { Const, Fn, Type, Macro };

// A member of an impl block or a trait.
struct AssocItem : Node {
  AssocItemKind kind = AssocItemKind::Fn;
  std::vector<Attribute> attrs;
  Visibility vis;
  bool defaultness = false;  // `default`

  // Fn: the signature and the body (empty when written with `;`).
  Signature sig;
  TokenRange body;

  // Const, Type: the name, generics (Type), the type of a Const, the bounds
  // of a Type (traits), and the value: `= expr` of a Const, `= Type` of a
  // Type.
  TokenRef ident;
  Generics generics;
  Opt<Type> ty;
  std::vector<TypeParamBound> bounds;
  Opt<Expr> value;

  // Macro: the macro's path and delimited group.
  Opt<Path> mac_path;
  TokenRange mac_group;
};

// `impl<G> [!]Trait for Type where ... { items }` or `impl<G> Type { ... }`.
struct ItemImpl : Node {
  std::vector<Attribute> attrs;
  bool defaultness = false;
  bool is_unsafe = false;
  TokenRef impl_token;
  Generics generics;
  bool negative = false;  // `impl !Trait for T`
  std::optional<Path> trait_path;
  Type self_ty;
  TokenRange brace;  // the brace tree
  std::vector<Attribute> inner_attrs;
  std::vector<AssocItem> items;
};

// `[unsafe] [auto] trait Name<G>: Supertraits where ... { items }`.
struct ItemTrait : Node {
  std::vector<Attribute> attrs;
  Visibility vis;
  bool is_unsafe = false;
  bool is_auto = false;
  TokenRef trait_token;
  TokenRef ident;
  Generics generics;
  std::vector<TypeParamBound> supertraits;
  TokenRange brace;
  std::vector<Attribute> inner_attrs;
  std::vector<AssocItem> items;
};

enum class ItemKind : std::uint8_t { Type, Impl, Trait, Fn };

// One item of the forms the macros take. The field for `kind` is set.
struct Item : Node {
  ItemKind kind = ItemKind::Type;
  TypeItem type_item;
  ItemImpl impl;
  ItemTrait trait_item;
  ItemFn fn;
};

// An impl block or a trait.
struct ImplOrTrait : Node {
  bool is_trait = false;
  // The visibility written in front (a trait keeps it too; Rust rejects one
  // before `impl`, the parser only records it).
  Visibility vis;
  ItemImpl impl;         // !is_trait
  ItemTrait trait_item;  // is_trait
};

}  // namespace quorvan::toolkit
