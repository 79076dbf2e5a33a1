#include "platform/FileStatus.h"

#include <sys/stat.h>

namespace platform {

bool GetFileStatus(const std::string& path, sFileStatus& status) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    status.mode = static_cast<uint32_t>(st.st_mode);
    status.size = static_cast<uint64_t>(st.st_size);
    status.modifiedTime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace platform
