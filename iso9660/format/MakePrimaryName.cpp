/*
 * Builds primary-hierarchy identifiers and orders names by those identifiers, so the order matches
 * what is written rather than the names themselves.
 */
#include "iso9660/format/MakePrimaryName.h"

#include <algorithm>

namespace iso9660 {

namespace {

// Unsigned byte order, in which a proper prefix sorts before the longer string.
int CompareBytes(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::string MakePrimaryName(std::string_view name) {
    std::string id;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        id = name.substr(0, 8);
    } else {
        // The base stops at the last dot even when it holds dots of its own: "a.b.c" gives
        // "A.B.C", "readme.markdown" gives "README.MAR", and ".profile" gives ".PRO".
        id = name.substr(0, std::min<size_t>(dot, 8));
        id += name.substr(dot, 4);
    }
    for (char& c : id)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return id;
}

int ComparePrimaryNames(std::string_view a, std::string_view b) {
    const std::string x = MakePrimaryName(a);
    const std::string y = MakePrimaryName(b);
    // An identifier without a dot gets dx equal to its size, so its second part is empty and sorts
    // before any other.
    const size_t dx = std::min(x.find('.'), x.size());
    const size_t dy = std::min(y.find('.'), y.size());
    const std::string_view vx(x), vy(y);
    if (int c = CompareBytes(vx.substr(0, dx), vy.substr(0, dy)); c != 0) return c;
    return CompareBytes(vx.substr(std::min(dx + 1, x.size())),
                        vy.substr(std::min(dy + 1, y.size())));
}

}  // namespace iso9660
