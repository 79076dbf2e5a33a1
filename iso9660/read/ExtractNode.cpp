#include "common/Win32Error.h"
#include "iso9660/cIso9660.h"
#include "platform/CopyRange.h"

int cIso9660::ExtractNode(const char* diskPath, const IsoNode* node, bool overwrite) {
    if (!m_image || !diskPath || !node || node->IsDirectory()) return kFailed;
    // A node added from disk has no data in the image to copy.
    if (node->SourcePath) return kFailed;
    // Data that would lie past the end of the image can't be read; nothing is created.
    // An empty file reads nothing, so where its extent points does not matter.
    const uint64_t offset = uint64_t{node->Extent} * kIsoSectorSize;
    const uint64_t imageBytes = uint64_t{m_image->ImageSectors} * kIsoSectorSize;
    if (node->Size != 0 && (offset > imageBytes || node->Size > imageBytes - offset))
        return kFailed;

    uint32_t error = 0;
    const auto mode =
        overwrite ? platform::enOpenMode::kCreateTruncate : platform::enOpenMode::kCreateExclusive;
    platform::cFd out = platform::OpenFile(diskPath, mode, error);
    if (!out) return error == win32::kFileExists ? kExists : kFailed;

    // The data is copied in large pieces rather than sector by sector; the file ends up
    // with exactly the node's bytes either way.
    if (platform::CopyRange(m_image->File, offset, out, 0, node->Size, error) != node->Size)
        return kFailed;
    if (!platform::Truncate(out, node->Size, error)) return kFailed;
    return kDone;
}
