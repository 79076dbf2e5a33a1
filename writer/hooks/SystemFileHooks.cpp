// The file hooks on this system: each is one platform call and the error table.
#include "platform/CopyFile.h"
#include "platform/FileOps.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/MapWin32Error.h"

uint32_t SystemCopyFile(const cStringObj& source, const cStringObj& destination, uint32_t flags) {
    // Only the replace bit of flags reaches the platform copy, and its error passes through the
    // shared error table.
    return MapWin32Error(platform::CopyFile(source, destination, (flags & kHookReplace) != 0));
}

uint32_t SystemDeleteFile(const cStringObj& path, uint32_t flags) {
    // The clear-attributes bit becomes the platform flag that makes a read-only file deletable
    // first.
    return MapWin32Error(platform::DeleteFile(path, (flags & kHookClearAttributes) != 0));
}

uint32_t SystemTempFile(cStringObj& path) {
    // path is an output: the platform call fills it with the new file's name.
    return MapWin32Error(platform::MakeTempFile(path));
}

uint32_t SystemRemoveDir(const cStringObj& path) {
    return MapWin32Error(platform::RemoveDirectory(path));
}

uint32_t SystemMoveFile(const cStringObj& source, const cStringObj& destination, uint32_t flags) {
    return MapWin32Error(platform::MoveFile(source, destination, (flags & kHookReplace) != 0));
}
