#pragma once
// The platform layer's own view of the write confinement: how one path operation
// finds the entry it acts on. Not for use outside platform/.
#include <fcntl.h>

#include <cstdint>
#include <string>

#include "platform/cFd.h"

namespace platform {

// What an operation does to its entry. Files directly in the temporary directory may
// be written while confined; folders there may not be made or removed.
enum class enAccess { kRead, kWriteFile, kWriteFolder };

// Where an operation on a path acts: the entry name in the directory dir. Outside
// any confinement dir is AT_FDCWD and name the whole path. Beneath a stick root dir
// is the entry's parent, opened beneath the root and owned by holder; for the root
// itself dir is the root and name is empty.
struct sEntry {
    int dir = AT_FDCWD;
    std::string name;
    cFd holder;
    bool isRoot = false;   // the stick's root itself
    bool isAbove = false;  // a folder above the stick's root: never created or removed
};

// Finds the entry for an operation on path. False, with error set, when the
// confinement refuses it (a write outside the stick and the temporary directory) or
// the parent cannot be opened beneath the root.
bool ResolveEntry(const std::string& path, enAccess access, sEntry& entry, uint32_t& error);

// Opens path with open(2) flags, beneath the stick's root when the thread is
// confined and path lies there. A write-opening outside the stick and the temporary
// directory is refused while confined.
cFd OpenPath(const std::string& path, int flags, unsigned mode, uint32_t& error);

}  // namespace platform
