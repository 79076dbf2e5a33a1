/*
 * Adds a file from disk under imagePath. It stats the file and refuses sizes over 32 bits. It then
 * builds a template from the last path component, the interned paths, the mode, size and time.
 * InsertNode places the template, which fails when the parent is missing or the name exists.
 */
#include <cstring>

#include "iso9660/cIso9660.h"
#include "platform/FileStatus.h"

IsoNode* cIso9660::AddFile(const char* diskPath, const char* imagePath) {
    if (!m_image || !diskPath || !imagePath) return nullptr;
    platform::sFileStatus status;
    if (!platform::GetFileStatus(diskPath, status)) return nullptr;
    // A data length is 32-bit on the disc; a larger file cannot be carried.
    if (status.size > UINT32_MAX) return nullptr;

    IsoNode templ;
    const char* lastSlash = std::strrchr(imagePath, '/');
    templ.Name = NamePool::Intern(lastSlash ? lastSlash + 1 : imagePath);
    templ.SourcePath = NamePool::Intern(diskPath);
    if (!templ.Name || !templ.SourcePath) return nullptr;
    templ.Mode = status.mode;
    templ.Size = static_cast<uint32_t>(status.size);
    templ.ModificationTime = status.modifiedTime;
    return InsertNode(&m_image->Root, imagePath, templ);
}
