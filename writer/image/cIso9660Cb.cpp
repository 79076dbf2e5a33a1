#include "writer/image/cIso9660Cb.h"

#include <algorithm>

int cIso9660Cb::ReportProgress(int percent) {
    if (m_callback) m_callback(m_context, static_cast<uint32_t>(std::clamp(percent, 0, 100)));
    return 0;
}

bool cIso9660Cb::ReplaceWithDiskFile(const char* imagePath, const char* diskPath) {
    IsoImage* image = Image();
    if (!image) return false;
    IsoNode* node = FindNode(&image->Root, imagePath, nullptr, kWholePath);
    if (!node || node->IsDirectory()) return false;
    // A file node owns nothing beyond its entry (names live in the pool), so a copy of
    // the entry can stand for it again.
    const IsoNode old = *node;
    RemoveNode(imagePath);
    if (AddFile(diskPath, imagePath)) return true;
    InsertNode(&image->Root, imagePath, old);
    return false;
}
