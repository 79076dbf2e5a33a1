#include "platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/ConfinedPaths.h"

namespace platform {

bool GetFileStatus(const std::string& path, sFileStatus& status) {
    uint32_t error = 0;
    const cFd file = OpenPath(path, O_PATH, 0, error);
    struct stat st {};
    if (!file || ::fstat(file.Get(), &st) != 0) return false;
    status.mode = static_cast<uint32_t>(st.st_mode);
    // 0x4000 means a directory to the engine; here it is also part of the type of a
    // socket (0xC000) and of a block device (0x6000), which are no directories.
    if (!S_ISDIR(st.st_mode)) status.mode &= ~uint32_t{S_IFDIR};
    status.size = static_cast<uint64_t>(st.st_size);
    status.modifiedTime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool IsSymbolicLink(const std::string& path) {
    sEntry entry;
    uint32_t error = 0;
    if (!ResolveEntry(path, enAccess::kRead, entry, error) || entry.isRoot) return false;
    struct stat st {};
    return ::fstatat(entry.dir, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(st.st_mode);
}

}  // namespace platform
