#pragma once
#include <cstdint>
#include <string>

// File and directory operations of the writer. Each returns 0 or a Win32-style
// error number (common/Win32Error.h); none throws.
namespace platform {

// Creates one directory (its parent must exist). An existing directory or file of
// that name gives kFileExists.
uint32_t MakeDirectory(const std::string& path);
// True when path names a directory (not a symbolic link to one).
bool IsDirectory(const std::string& path);
// Removes one empty directory.
uint32_t RemoveDirectory(const std::string& path);

// Deletes a file. A file without any write permission bit counts as read-only, as
// on the systems this program's disks come from: with clearReadOnly false it is
// refused with kAccessDenied (unlink alone would succeed, above all as root), with
// clearReadOnly true the owner's write bit is set first.
uint32_t DeleteFile(const std::string& path, bool clearReadOnly);

// Renames a file. Without replace an existing destination gives kFileExists and is
// left alone; with replace it is replaced atomically.
uint32_t MoveFile(const std::string& from, const std::string& to, bool replace);

// Creates a new empty file with a unique name in the temporary directory and puts
// its full path in path. On failure path is left unchanged.
uint32_t MakeTempFile(std::string& path);

// True when a file, directory or link of that name exists (the link is not followed).
bool PathExists(const std::string& path);

// The size of a file in bytes.
uint32_t FileSize(const std::string& path, uint64_t& size);

// Bytes available to this process on the file system that holds path.
uint32_t FreeSpace(const std::string& path, uint64_t& available);

// Writes everything cached for the file system that holds path to its device.
uint32_t SyncFileSystem(const std::string& path);

}  // namespace platform
