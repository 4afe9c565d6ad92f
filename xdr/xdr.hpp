// The spec and meta records and their XDR codec, in one include.
#pragma once

#include "xdr/bounded.hpp"
#include "xdr/codec.hpp"
#include "xdr/meta.hpp"
#include "xdr/spec.hpp"
