// Encoders of the meta records.
#include "xdr/meta.hpp"

namespace quorvan::xdr {

// Writes a meta entry from the outside in: the entry emits its kind word and passes its record on,
// and the record emits the key and then the value, with one depth level taken by each of these
// encoders.
template <class W>
Result<void> Codec<ScMetaKind>::write(const ScMetaKind& v, Limited<W>& w) {
  return w.with_limited_depth(
      [&](Limited<W>& w) { return Codec<int32_t>::write(static_cast<int32_t>(v), w); });
}

template <class W>
Result<void> Codec<ScMetaV0>::write(const ScMetaV0& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    QUORVAN_XDR_TRY(write_xdr(v.key, w));
    return write_xdr(v.val, w);
  });
}

template <class W>
Result<void> Codec<ScMetaEntry>::write(const ScMetaEntry& v, Limited<W>& w) {
  return w.with_limited_depth([&](Limited<W>& w) -> Result<void> {
    QUORVAN_XDR_TRY(write_xdr(v.discriminant(), w));
    return write_xdr(std::get<ScMetaV0>(v.value), w);
  });
}

// The template bodies live in this file, so other files can link only against the writers named
// here. Another writer type needs its own three lines.
template Result<void> Codec<ScMetaKind>::write<VecWriter>(const ScMetaKind&, Limited<VecWriter>&);
template Result<void> Codec<ScMetaV0>::write<VecWriter>(const ScMetaV0&, Limited<VecWriter>&);
template Result<void> Codec<ScMetaEntry>::write<VecWriter>(const ScMetaEntry&,
                                                           Limited<VecWriter>&);

}  // namespace quorvan::xdr
