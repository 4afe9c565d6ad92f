// quorvan-expand: --one-level
// Raw lifetimes and labels are one lifetime each, inside an invocation and outside it.
#[contractimpl]
impl Counter {
    pub fn count(env: Env) -> u32 {
        'r#outer: loop {
            break 'r#outer 1;
        }
    }
}

fn longest<'r#a, 'r#fn: 'r#a>(x: &'r#a str, _y: &'r#fn str) -> &'r#a str {
    x
}
