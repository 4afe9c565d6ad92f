// Items the parser must take whole. Items are separated by lines of `//~~~`.
pub struct Unit;
//~~~
struct Empty {}
//~~~
struct EmptyTuple();
//~~~
/// Docs.
#[derive(Clone, Debug)]
#[repr(C)]
pub struct Named {
    pub a: u32,
    pub(crate) b: Vec<Vec<u8>>,
    #[doc = "c"] c: Option<Map<Symbol, Vec<(u32, i64)>>>,
    pub(in crate::a::b) d: [u8; 32],
    pub(super) e: &'static str,
    pub(self) f: Box<dyn Fn(u8) -> u8 + Send + Sync + 'static>,
}
//~~~
pub struct Tuple(pub u32, pub (u8, u16), #[allow(unused)] i64, pub(crate) Address,);
//~~~
struct Gen<'a, 'b: 'a, T: ?Sized + Clone + 'a, const N: usize = 3, U = Vec<T>>(&'a T, [U; N], PhantomData<&'b ()>)
where
    T: for<'c> Fn(&'c u8) -> &'c u8,
    U: Iterator<Item = u8> + Default,
    'b: 'a;
//~~~
struct W<T> where T: Copy, { t: T }
//~~~
struct Unit2<T> where T: Copy;
//~~~
pub(crate) enum E { A, B(u32), C { x: u32, y: i64 }, D = 5, }
//~~~
enum Discr {
    A = 1,
    B = 0x10,
    C = 1_000u32,
    D = -1,
    E = 1 + 2 * 3,
    F = SOME_CONST,
    G = (4),
    H = 'a' as isize,
    I = foo::<u8, u16>(1, 2),
    J = <T as Trait>::VALUE,
    K = { let x = 3; x },
    L = if a < b { 1 } else { 2 },
    M = 1 << 3 >> 1,
    N = x as Foo<A, B>,
    O = (|a, b| a + b)(1, 2),
    P = || 5,
    Q = m!(a, b),
}
//~~~
enum Empty2 {}
//~~~
#[contracttype]
pub enum Generic<T: Into<u32>> where T: Clone { First(T), Second { t: T }, }
//~~~
#[repr(C)]
pub union U { a: u32, b: f32, pub c: ManuallyDrop<String> }
//~~~
union Gen2<T: Copy> where T: Default { t: T }
//~~~
impl Foo {}
//~~~
#[contractimpl]
impl Contract {
    pub fn hello(env: Env, to: Symbol) -> Vec<Symbol> { vec![&env, symbol_short!("Hello"), to] }
    pub fn increment(env: &Env, value: u32) -> u32 { 0 }
    pub fn mutable(e: &mut quorvan_sdk::Env, value: u32) -> Result<u32, Error> { Ok(1) }
    fn private() {}
    pub(crate) fn restricted(self) {}
    const X: u32 = 1;
    pub const Y: Foo<A, B> = Foo::<A, B>::new(1, 2);
    type T = u32;
    my_macro!(a, b);
    other_macro! { x }
    third_macro![y];
}
//~~~
impl<T> Trait for T where T: Copy {}
//~~~
impl<T: Clone, const N: usize> ::core::ops::Index<usize> for Wrapper<T, N> {
    type Output = T;
    #[inline]
    fn index(&self, i: usize) -> &Self::Output { &self.0[i] }
}
//~~~
unsafe impl Send for Foo {}
//~~~
impl !Sync for Foo {}
//~~~
default impl<T> Spec for T {}
//~~~
unsafe impl<'a> Sync for &'a Foo where Foo: Sync {}
//~~~
impl <T as Trait>::Assoc {}
//~~~
impl dyn Any + Send {}
//~~~
impl<T> From<Vec<Vec<T>>> for Matrix<T> {
    fn from(v: Vec<Vec<T>>) -> Self { Self(v) }
}
//~~~
impl Fn<(u8,)> for F {}
//~~~
impl Receivers {
    #![allow(dead_code)]
    #![doc = "inner"]
    fn a(self) {}
    fn b(mut self) {}
    fn c(&self) {}
    fn d(&mut self) {}
    fn e(&'a self) {}
    fn f(&'a mut self) {}
    fn g(self: Box<Self>) {}
    fn h(mut self: Pin<&mut Self>) {}
    fn i(self: &Self, other: &Self) {}
    fn j(#[attr] self, #[attr] x: u8) {}
}
//~~~
impl Patterns {
    fn a(x: u32, mut y: u32, ref z: u32, ref mut w: u32) {}
    fn b((a, b): (u32, u32), [c, d]: [u8; 2], _: u8, &e: &u8, &mut f: &mut u8) {}
    fn c(Point { x, y }: Point, Wrapper(inner): Wrapper, whole @ Some(_): Option<u8>) {}
    fn d(a::B: a::B, <T as Tr>::C: u8, r#type: u8, r#fn: Foo) {}
    fn e(..: u8, 0..=9: u8, (mut a, ref b): (u8, u8)) {}
}
//~~~
impl Qualifiers {
    pub const fn a() {}
    pub async fn b() {}
    pub unsafe fn c() {}
    pub extern "C" fn d() {}
    pub extern fn e() {}
    pub const unsafe extern "C" fn f() {}
    pub async unsafe fn g() {}
    default fn h() {}
    pub default unsafe fn i() {}
    fn j<'a, T: 'a + ?Sized, const N: usize>(x: &'a T) -> impl Fn(u8) -> u8 + Send + 'a where T: Debug { todo!() }
    fn k() -> ! { loop {} }
    fn l() -> dyn Trait + Send { x }
    fn m(f: fn(u8) -> u8, g: unsafe extern "C" fn(i32, ...) -> i32, h: for<'a> fn(&'a u8)) {}
    fn n(x: impl Iterator<Item = impl Into<u8>>) -> impl use<'a, T> + Sized {}
    pub(crate) fn o(x: Vec<u8>,) -> u8 where {}
}
//~~~
extern "C" fn variadic(x: i32, ...) {}
//~~~
unsafe extern "C" fn variadic2(x: i32, args: ...) {}
//~~~
pub trait Tr {}
//~~~
pub unsafe auto trait Marker {}
//~~~
#[contractclient(name = "Client")]
pub trait Contract: Clone + Send where Self: Sized {
    #![allow(unused)]
    /// Docs.
    fn hello(env: Env, to: Symbol) -> Vec<Symbol>;
    fn with_default(&self) -> u32 { 1 }
    const C: u32;
    const D: u32 = 4;
    type Assoc: Clone + Iterator<Item = u8>;
    type Gat<'a>: 'a where Self: 'a;
    type WithDefault = u8;
    async fn later(&self);
    unsafe fn danger(self: &Self);
    m!();
}
//~~~
trait Generic<T, U = Self>: Iterator<Item = T> + for<'a> Fn(&'a T) where T: ?Sized {}
//~~~
trait Bounds where for<'a> &'a Self: IntoIterator<Item: Copy, IntoIter: Send>, Self::Assoc<'static>: Sized {}
//~~~
pub fn free<T>(t: T) -> T { t }
//~~~
pub const unsafe fn free2() {}
//~~~
impl Gats { fn f(x: impl for<'a> Lend<Item<'a> = &'a u8>, y: Ty<N = 3, M = { 4 }>) {} }
//~~~
impl Consts { fn f(a: Foo<3>, b: Foo<-3>, c: Foo<{ N + 1 }>, d: Foo<'x', true>, e: Foo<"s">) {} }
//~~~
impl Paths { fn f(a: $crate::Foo, b: crate::Foo, c: super::super::Foo, d: self::Foo, e: Self, f: ::std::Foo, g: <Self as Tr>::A, h: <Vec<u8>>::B, i: <<A as B>::C as D>::E) {} }
//~~~
impl Types { fn f(a: (), b: (u8,), c: (u8, u16), d: (u8), e: [u8], f: *const u8, g: *mut *const u8, h: &&u8, i: &mut &'a mut u8, j: _, k: ! , l: m!(x), m: Vec<m![y]>, n: Box<dyn for<'a> Fn(&'a u8) -> &'a u8>, o: &(dyn Trait + Send)) {} }
//~~~
impl Shifts { fn f(a: Vec<Vec<Vec<u8>>>, b: HashMap<u8, Vec<u8>>) -> Result<Vec<u8>, Vec<Vec<u8>>> where T: Into<Vec<u8>>, {} }
//~~~
impl Misc {
    const _: () = ();
    pub type Alias = u8;
    fn f() where Self: Sized;
}
//~~~
struct Lifetimes<'a, 'b, 'c: 'a + 'b>(&'a u8, &'b u8, &'c u8);
//~~~
struct Attrs<#[may_dangle] T, #[cfg(x)] 'a> { #[cfg(feature = "x")] #[serde(rename = "y")] x: &'a T }
//~~~
pub(crate) struct Priv { inner: std::sync::Arc<std::sync::Mutex<Vec<Box<dyn Fn() + Send>>>> }
//~~~
/** Block docs. */
#[contractimpl]
impl Token {
    //! Inner line docs.
    pub fn __constructor(e: Env, admin: Address) { e.storage().instance().set(&DataKey::Admin, &admin); }
    pub fn mint(e: Env, to: Address, #[allow(unused)] amount: i128) -> Result<(), Error> { Ok(()) }
    #[cfg(test)]
    pub fn only_test(e: &Env) {}
    pub fn slices(e: Env, a: &[u8], b: Vec<[u8; 32]>, c: Option<&'static str>, d: [u8; SIZE]) {}
    pub fn arr<const N: usize>(x: [u8; N]) -> [u8; { N * 2 }] { todo!() }
    pub fn arc(self: &Arc<Self>) -> impl Future<Output = ()> + '_ { async {} }
    const F: fn(u8) -> u8 = |x| x;
    const NAMES: &[&str] = &["a", "b"];
    foo::bar! { x }
    pub fn sized() -> Self where Self: Sized { todo!() }
}
//~~~
impl<T> Tr for [T; 3] {}
//~~~
impl<T> Tr for &mut T {}
//~~~
impl<T> Tr for *const T {}
//~~~
impl Tr for () {}
//~~~
impl Tr for ! {}
//~~~
impl Tr for fn(u8) -> u8 {}
//~~~
impl<T: ?Sized> Tr for Box<T> {}
//~~~
unsafe impl<T> GlobalAlloc for X<T> where T: Send + 'static, {}
//~~~
impl<T> Foo for T where for<'a> &'a T: Add<Output = T> {}
//~~~
impl<'a> Foo<'a> { fn get(&self) -> &'a str { self.0 } }
//~~~
#[derive(Default)]
pub enum Kinds {
    #[default]
    r#None,
    r#Some(u32),
    Neg = !0,
    Cast = 1u8 as isize,
}
//~~~
pub struct Defaults<const N: usize = { 3 + 1 }, T = ()>;
//~~~
struct TupleWhere<T>(T) where T: Copy;
//~~~
enum EnumWhere<T> where T: Copy { A(T) }
//~~~
struct FnFields { f: fn(), g: unsafe fn(), h: extern "C" fn(u8), i: <T as Tr>::A, j: my_type!(), k: Box<dyn Fn() + Send + Sync> }
//~~~
#[cfg_attr(feature = "x", derive(Debug))]
#[doc = include_str!("x.md")]
pub struct RawNames { pub r#type: u32, r#fn: u8 }
//~~~
pub trait Old {
    type Output<'a> where Self: 'a;
    extern "C" fn ext(x: u8);
    fn f(&self) where Self: Sized;
    fn g(self: Box<Self>) -> Option<Box<dyn Old<Output<'static> = ()>>>;
}
//~~~
impl Client<'_> { pub fn new(env: &Env, address: &Address) -> Self { Self { env: env.clone(), address: address.clone() } } }
//~~~
impl<E: Into<Error>> From<E> for MyError { fn from(_: E) -> Self { Self::Unknown } }
//~~~
impl Tricky {
    fn range(x: u8) -> core::ops::RangeInclusive<u8> { 0..=x }
    fn nested(f: impl Fn(Box<dyn Fn(u8) -> Box<dyn Fn(u8) -> u8>>) -> u8) {}
    fn tuple_ret() -> (u8, (u16, [u32; 2]), ()) {}
    fn qualified(x: <Self as Iterator>::Item, y: <<Self as A>::B as C>::D) {}
    fn never() -> ! { panic!() }
    fn lifetime_bounds<'a, 'b: 'a, T: 'a + Trait<'b>>(x: &'a T) {}
    fn assoc_bounds<I: Iterator<Item: Copy + 'static>>(i: I) {}
    fn turbofish_type(x: Vec::<u8>) {}
    fn dyn_paren(x: &(dyn Fn() + Send)) {}
    fn mut_ptr(x: *mut *const [u8]) {}
}
