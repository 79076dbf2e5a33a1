#pragma once
#include <cstdint>
#include <string>

#include "platform/cFd.h"

// Mounting and unmounting the stick's volume, for the formatting and boot-loader
// helpers. Errors are Win32-style numbers.
namespace platform {

// Unmounts the file system mounted at folder; a busy one stays mounted
// (kSharingViolation). A link at folder is not followed.
uint32_t UnmountFolder(const std::string& folder);

// Opens a folder without following a link at its end, for mounting on it: a helper
// opens the folder once its volume is unmounted, so that what it mounts or locks
// there later is that folder even if its path is made to lead elsewhere meanwhile.
cFd OpenFolder(const std::string& path, uint32_t& error);

// Mounts device on the opened folder as type with the file system's own options in
// data; never with set-user-id programs or device nodes honoured.
uint32_t MountDevice(const std::string& device, const cFd& folder, const std::string& type,
                     const std::string& data);

// Makes an opened folder refuse every write, the caller's own included: a read-only,
// empty tmpfs goes on top of it; if even that cannot be mounted the folder loses
// every permission bit. True when the read-only mount is in place.
bool LockFolder(const cFd& folder);

// Flushes every pending write of the file system that holds path.
uint32_t FlushFileSystemOf(const std::string& path);

}  // namespace platform
