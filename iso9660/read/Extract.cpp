// Extraction: the data of one file node, or of a whole directory subtree, copied out of
// the image into ordinary disk files and directories.
#include <string>

#include "common/Win32Error.h"
#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"
#include "platform/CopyRange.h"
#include "platform/FileOps.h"
#include "platform/FileStatus.h"

namespace {

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

}  // namespace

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

int cIso9660::ExtractFile(const char* imagePath, const char* diskPath, bool overwrite) {
    if (!m_image) return kFailed;
    const IsoNode* node = FindNode(&m_image->Root, imagePath, nullptr, kWholePath);
    if (!node) return kFailed;
    return ExtractNode(diskPath, node, overwrite);
}

int cIso9660::ExtractDirectory(const char* diskDir, const char* imageDir, bool overwrite) {
    if (!m_image || !diskDir) return kFailed;
    const IsoNode* dir = FindNode(&m_image->Root, imageDir, nullptr, kWholePath);
    if (!dir || !dir->IsDirectory()) return kFailed;

    const std::string base(diskDir);
    const std::string imageBase(imageDir);
    for (uint32_t i = 0; i < dir->ChildCount; ++i) {
        const IsoNode& child = dir->Children[i];
        // Only plain names become path components, so nothing lands outside diskDir.
        if (!child.Name || !IsSafeName(child.Name)) continue;
        const std::string imagePath =
            imageBase + (imageBase.empty() || EndsWithSeparator(imageBase) ? "" : "/") + child.Name;
        const std::string diskPath = base + (EndsWithSeparator(base) ? "" : "/") + child.Name;
        int result = kDone;
        if (child.IsDirectory()) {
            if (platform::MakeDirectory(diskPath) == win32::kFileExists) {
                if (!overwrite) return kExists;
                // Writing into what is there is allowed only when it is a real directory:
                // a symbolic link in its place could lead outside diskDir.
                if (!platform::IsDirectory(diskPath)) return kFailed;
            }
            result = ExtractDirectory(diskPath.c_str(), imagePath.c_str(), overwrite);
        } else {
            // Nor is a symbolic link in place of a file written through.
            if (overwrite && platform::IsSymbolicLink(diskPath)) return kFailed;
            result = ExtractNode(diskPath.c_str(), &child, overwrite);
        }
        if (result != kDone) return result;
    }
    return kDone;
}
