#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Creates one directory (like CreateDirectory without security attributes). On failure
// error holds a Win32-style number; an existing entry at path gives 183 (already exists).
bool MakeDirectory(const std::string& path, uint32_t& error);

// True when path names a directory (not a symbolic link to one).
bool IsDirectory(const std::string& path);

}  // namespace platform
