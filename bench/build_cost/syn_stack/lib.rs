//! Parses an item with syn and re-emits it with quote: enough to build the
//! whole stack the way a derivation crate uses it.

use proc_macro::TokenStream;

#[proc_macro_attribute]
pub fn passthrough(_args: TokenStream, item: TokenStream) -> TokenStream {
    let item = syn::parse_macro_input!(item as syn::Item);
    let tokens: proc_macro2::TokenStream = quote::quote!(#item);
    tokens.into()
}
