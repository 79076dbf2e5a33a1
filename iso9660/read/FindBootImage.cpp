#include <cstdlib>

#include "iso9660/cIso9660.h"

namespace {

// The first file, depth first in the children's order, whose data starts at extent.
// Directories and empty files are passed over: neither can be the boot image, and
// empty files may all share one placeholder sector.
IsoNode* FindFileAt(IsoNode& node, uint32_t extent) {
    if (!node.IsDirectory() && node.Size != 0 && node.Extent == extent) return &node;
    for (uint32_t i = 0; i < node.ChildCount; ++i)
        if (IsoNode* found = FindFileAt(node.Children[i], extent)) return found;
    return nullptr;
}

}  // namespace

void cIso9660::FindBootImage(IsoImage& image) {
    IsoNode* detached = image.BootNode;
    if (!detached || detached->Name) return;
    IsoNode* found = FindFileAt(image.Root, detached->Extent);
    if (!found) return;  // the boot image lies outside the tree and stays a node of its own
    image.BootLoadSize = detached->Size;
    std::free(static_cast<void*>(detached));
    image.BootNode = found;
}
