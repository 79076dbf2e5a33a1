#pragma once
#include <string_view>

#include "iso9660/cIso9660.h"

// Finding nodes by name. cIso9660::FindNode walks a path, cIso9660::SearchChildren
// halves a children array in the name order (cIso9660::CompareNames); these are the
// engine's own lookups built on them.
namespace iso9660 {

// The child of dir named exactly name (byte for byte), or null.
// The binary search finds it when the array is in the name order. Two different names can
// still compare equal in that order (malformed UTF-8, "a" and "a."), so equal neighbours
// are checked too; and an array that is not in the order (after the writer sorted it for
// the primary hierarchy, or a disc whose order differs) falls back to a scan, so that a
// name in the tree is always found.
IsoNode* FindChild(IsoNode& dir, std::string_view name);

// True when target is node itself or lies in node's subtree.
bool SubtreeContains(const IsoNode& node, const IsoNode* target);

}  // namespace iso9660
