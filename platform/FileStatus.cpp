#include "platform/FileStatus.h"

#include <sys/stat.h>

namespace platform {

bool GetFileStatus(const std::string& path, sFileStatus& status) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    status.mode = static_cast<uint32_t>(st.st_mode);
    // 0x4000 means a directory to the engine; here it is also part of the type of a
    // socket (0xC000) and of a block device (0x6000), which are no directories.
    if (!S_ISDIR(st.st_mode)) status.mode &= ~uint32_t{S_IFDIR};
    status.size = static_cast<uint64_t>(st.st_size);
    status.modifiedTime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace platform
