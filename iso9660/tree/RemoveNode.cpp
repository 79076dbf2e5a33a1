#include <cstdlib>
#include <cstring>
#include <functional>

#include "iso9660/cIso9660.h"
#include "iso9660/tree/ChildLookup.h"

int cIso9660::RemoveNode(const char* imagePath) {
    if (!m_image) return kFailed;
    IsoNode* parent = nullptr;
    IsoNode* node = FindNode(&m_image->Root, imagePath, &parent, kWholePath);
    if (!node || !parent) return kFailed;  // the root itself is never removed

    // The boot node must outlive the removal: when it lies in the removed subtree it
    // becomes a detached node, so that the boot image is still placed from its old data;
    // when it lies after the node in the same array it moves down with its entry.
    IsoNode*& boot = m_image->BootNode;
    if (boot && boot->Name && SubtreeContains(*node, boot)) {
        auto* detached = static_cast<IsoNode*>(std::calloc(1, sizeof(IsoNode)));
        if (!detached) return kFailed;
        detached->Extent = boot->Extent;
        detached->Size = m_image->BootLoadSize ? m_image->BootLoadSize : boot->Size;
        detached->ModificationTime = boot->ModificationTime;
        boot = detached;
        m_image->BootLoadSize = 0;
    }
    const std::less<const IsoNode*> before;
    const bool bootShifts = boot && boot->Name && before(node, boot) &&
                            before(boot, parent->Children + parent->ChildCount);

    FreeTree(node);
    const size_t after = static_cast<size_t>(parent->Children + parent->ChildCount - (node + 1));
    std::memmove(static_cast<void*>(node), static_cast<const void*>(node + 1),
                 after * sizeof(IsoNode));
    --parent->ChildCount;
    if (bootShifts) --boot;
    return kDone;
}
