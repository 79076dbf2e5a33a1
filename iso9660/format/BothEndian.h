#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cByteWriter.h"

// ISO 9660 "both-byte-order" numbers: the little-endian copy first, then the
// big-endian one, so that readers of either kind take it without conversion.
namespace iso9660 {

inline bool U16Both(cByteWriter& out, size_t offset, uint16_t value) {
    return out.U16Le(offset, value) && out.U16Be(offset + 2, value);
}

inline bool U32Both(cByteWriter& out, size_t offset, uint32_t value) {
    return out.U32Le(offset, value) && out.U32Be(offset + 4, value);
}

}  // namespace iso9660
