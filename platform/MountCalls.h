#pragma once
#include <cstdint>
#include <string>

// Mounting and unmounting the stick's volume, for the formatting and boot-loader
// helpers. Errors are Win32-style numbers.
namespace platform {

// Unmounts the file system mounted at folder; a busy one stays mounted (kSharingViolation).
uint32_t UnmountFolder(const std::string& folder);

// Mounts device at folder as type with the file system's own options in data;
// never with set-user-id programs or device nodes honoured.
uint32_t MountDevice(const std::string& device, const std::string& folder, const std::string& type,
                     const std::string& data);

// Makes an unmounted folder refuse every write, the caller's own included: a
// read-only, empty tmpfs goes on top of it; if even that cannot be mounted the
// folder loses every permission bit. True when the read-only mount is in place.
bool LockFolder(const std::string& folder);

// Whether path is the block device major:minor, or, with allowFile, a regular file
// standing in for it (a test's device folder): anything else (a link to another
// disk, a character device) is not the device the mount table names.
bool NodeIsDevice(const std::string& path, uint32_t major, uint32_t minor, bool allowFile);

// Flushes every pending write of the file system that holds path.
uint32_t FlushFileSystemOf(const std::string& path);

}  // namespace platform
