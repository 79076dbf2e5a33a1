/*
 * Finds the node at an image path and copies its data to a disk file.
 */
#include "iso9660/cIso9660.h"

int cIso9660::ExtractFile(const char* imagePath, const char* diskPath, bool overwrite) {
    if (!m_image) return kFailed;
    const IsoNode* node = FindNode(&m_image->Root, imagePath, nullptr, kWholePath);
    if (!node) return kFailed;
    return ExtractNode(diskPath, node, overwrite);
}
