/*
 * Frees every children array below node, depth first, leaving node itself in place.
 */
#include <cstdlib>

#include "iso9660/cIso9660.h"

void cIso9660::FreeTree(IsoNode* node) {
    if (!node) return;
    for (uint32_t i = 0; i < node->ChildCount; ++i) FreeTree(&node->Children[i]);
    // An array with zero capacity is not owned by this node, so it is not freed.
    if (node->ChildCapacity != 0) std::free(static_cast<void*>(node->Children));
    node->Children = nullptr;
    node->ChildCount = 0;
    node->ChildCapacity = 0;
}
