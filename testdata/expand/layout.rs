// The printer's own layout: unary operators tight before their operand, `name: Type` tight,
// binary operators and `a::b` as before.
pub struct S<'a, T: Copy + 'a> {
    pub a: &'a T,
    b: *const u8,
}

static X: [u8; 4] = *b"abcd";

fn f<T>(x: &mut T, y: &[u8], z: i32) -> i32
where
    T: Clone,
{
    let v: Vec<u8> = Vec::new();
    let n = -z * -1 - (z - 1) + !z & 3 | *&z;
    let r = &x;
    if !v.is_empty() && y.len() > 0 {
        return -1;
    }
    'outer: loop {
        break 'outer;
    }
    S { a: &z, b: &0 as *const u8 };
    g(&v, *r, -n)
}
