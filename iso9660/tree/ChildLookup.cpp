/*
 * Looks up children by name and tests whether one node lies in another's subtree, by comparing
 * addresses.
 */
#include "iso9660/tree/ChildLookup.h"

namespace {

bool HasName(const IsoNode& node, std::string_view name) {
    // A null name never matches, and the match is byte for byte, not by the name order.
    return node.Name && std::string_view(node.Name) == name;
}

}  // namespace

IsoNode* FindChild(IsoNode& dir, std::string_view name) {
    if (!dir.Children || dir.ChildCount == 0) return nullptr;
    IsoNode* const first = dir.Children;
    IsoNode* const end = first + dir.ChildCount;
    // Names that compare equal but differ in bytes can sit on either side of the hit, so the
    // neighbours are scanned both ways. If that fails, the full scan below still finds a name in
    // an array that is out of order.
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
    // Recursion goes as deep as the tree.
    if (&node == target) return true;
    for (uint32_t i = 0; i < node.ChildCount; ++i)
        if (SubtreeContains(node.Children[i], target)) return true;
    return false;
}
