/*
 * Orders names the way children arrays are sorted. The part before the first dot is compared
 * first, then the part after it, each unit by unit. SearchChildren binary-searches an array in
 * that order.
 */
#include <algorithm>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Utf8Units.h"

namespace {

// Compares two texts unit by unit; a text that is a prefix of the other sorts first.
int CompareUnits(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Plain ASCII on both sides is the common case and needs no decoding.
        const auto ca = static_cast<uint8_t>(a[i]);
        const auto cb = static_cast<uint8_t>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (ca != cb) return ca < cb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const uint16_t ua = NextUtf8Unit(a, i);
        const uint16_t ub = NextUtf8Unit(b, j);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

// Example: "a.z" against "ab" compares the bases "a" and "ab", and the prefix sorts first, so the
// result is -1. "a" and "a." compare equal because both extensions are empty.
int cIso9660::CompareNames(std::string_view a, std::string_view b) {
    const size_t dotA = std::min(a.find('.'), a.size());
    const size_t dotB = std::min(b.find('.'), b.size());
    if (int base = CompareUnits(a.substr(0, dotA), b.substr(0, dotB)); base != 0) return base;
    const std::string_view extA = dotA < a.size() ? a.substr(dotA + 1) : std::string_view();
    const std::string_view extB = dotB < b.size() ? b.substr(dotB + 1) : std::string_view();
    return CompareUnits(extA, extB);
}

// Returns a match or, if none, the first entry greater than key, which is the insertion point.
// Example: with A, C, E and key D, C sends the search right and E left, giving index 2.
IsoNode* cIso9660::SearchChildren(IsoNode* children, uint32_t count, std::string_view key) {
    IsoNode* base = children;
    while (count > 0) {
        const uint32_t half = count / 2;
        const int order = CompareNames(key, base[half].Name ? base[half].Name : "");
        if (order == 0) return base + half;
        if (order < 0) {
            count = half;
        } else {
            base += half + 1;
            count -= half + 1;
        }
    }
    return base;
}
