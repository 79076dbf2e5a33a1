#include <string>

#include "common/Win32Error.h"
#include "iso9660/cIso9660.h"
#include "iso9660/format/NameConversion.h"
#include "platform/FileOps.h"
#include "platform/FileStatus.h"

namespace {

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

}  // namespace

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
