#pragma once
#include <cstdint>
#include <string>

namespace platform {

// What the image engine needs to know of a disk file.
struct sFileStatus {
    uint32_t mode = 0;         // the mode word; 0x4000 is set for directories only
    uint64_t size = 0;         // bytes
    int64_t modifiedTime = 0;  // seconds since 1970
};

// Status of the file at path, following symbolic links; false when it can't be read.
bool GetFileStatus(const std::string& path, sFileStatus& status);

// True when path itself is a symbolic link (whether or not its target exists).
bool IsSymbolicLink(const std::string& path);

}  // namespace platform
