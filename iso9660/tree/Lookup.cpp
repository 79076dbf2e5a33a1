#include "iso9660/tree/Lookup.h"

#include <algorithm>
#include <cstring>

#include "iso9660/format/Utf8Units.h"

namespace iso9660 {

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

// The length of the common start of a and b that holds only ASCII bytes other than ".",
// taken eight bytes at a time.
size_t PlainCommonStart(std::string_view a, std::string_view b) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    constexpr uint64_t kDots = kOnes * '.';
    const size_t shorter = std::min(a.size(), b.size());
    size_t same = 0;
    for (; same + 8 <= shorter; same += 8) {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + same, 8);
        std::memcpy(&y, b.data() + same, 8);
        const uint64_t dots = x ^ kDots;  // a zero byte where x holds a dot
        if (x != y || (x & kHighs) != 0 || ((dots - kOnes) & ~dots & kHighs) != 0) break;
    }
    while (same < shorter && a[same] == b[same] && a[same] != '.' &&
           static_cast<uint8_t>(a[same]) < 0x80)
        ++same;
    return same;
}

bool HasName(const IsoNode& node, std::string_view name) {
    return node.Name && std::string_view(node.Name) == name;
}

}  // namespace

IsoNode* FindChild(IsoNode& dir, std::string_view name) {
    if (!dir.Children || dir.ChildCount == 0) return nullptr;
    IsoNode* const first = dir.Children;
    IsoNode* const end = first + dir.ChildCount;
    IsoNode* hit = cIso9660::SearchChildren(first, dir.ChildCount, name);
    if (hit != end) {
        if (HasName(*hit, name)) return hit;
        if (cIso9660::CompareNames(name, hit->Name ? hit->Name : "") == 0) {
            for (IsoNode* p = hit;
                 p != first &&
                 cIso9660::CompareNames(name, (p - 1)->Name ? (p - 1)->Name : "") == 0;) {
                --p;
                if (HasName(*p, name)) return p;
            }
            for (IsoNode* p = hit + 1;
                 p != end && cIso9660::CompareNames(name, p->Name ? p->Name : "") == 0; ++p)
                if (HasName(*p, name)) return p;
        }
    }
    for (IsoNode* p = first; p != end; ++p)
        if (HasName(*p, name)) return p;
    return nullptr;
}

bool SubtreeContains(const IsoNode& node, const IsoNode* target) {
    if (&node == target) return true;
    for (uint32_t i = 0; i < node.ChildCount; ++i)
        if (SubtreeContains(node.Children[i], target)) return true;
    return false;
}

}  // namespace iso9660

int cIso9660::CompareNames(std::string_view a, std::string_view b) {
    // A common start of plain ASCII without a dot decides nothing: the bases both begin
    // with it, and each of its bytes is one unit. Names of one folder often share most
    // of their length.
    const size_t same = iso9660::PlainCommonStart(a, b);
    a.remove_prefix(same);
    b.remove_prefix(same);
    const size_t dotA = std::min(a.find('.'), a.size());
    const size_t dotB = std::min(b.find('.'), b.size());
    if (int base = iso9660::CompareUnits(a.substr(0, dotA), b.substr(0, dotB)); base != 0)
        return base;
    const std::string_view extA = dotA < a.size() ? a.substr(dotA + 1) : std::string_view();
    const std::string_view extB = dotB < b.size() ? b.substr(dotB + 1) : std::string_view();
    return iso9660::CompareUnits(extA, extB);
}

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

IsoNode* cIso9660::FindNode(IsoNode* start, const char* path, IsoNode** parentOut,
                            int32_t maxLength) {
    if (!start || !path) return nullptr;
    IsoNode* current = start;
    const size_t length = std::strlen(path);
    const size_t limit = maxLength < 0 ? 0 : static_cast<size_t>(maxLength);
    size_t pos = 0;
    while (pos < length && pos < limit) {
        const char* slash = static_cast<const char*>(std::memchr(path + pos, '/', length - pos));
        const size_t end = slash ? static_cast<size_t>(slash - path) : length;
        IsoNode* child = iso9660::FindChild(*current, std::string_view(path + pos, end - pos));
        if (!child) return nullptr;
        if (parentOut) *parentOut = current;
        current = child;
        pos = slash ? end + 1 : end;
    }
    return current;
}
