/*
 * Creates a directory path one component at a time, skipping runs of slashes, and reports on the
 * last component.
 */
#include "platform/FileOps.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/MapWin32Error.h"
#include "writer/job/ResultCodes.h"

uint32_t SystemMakeDirs(const cStringObj& path) {
    size_t position = 0;
    for (;;) {
        const size_t start = path.find_first_not_of('/', position);
        if (start == cStringObj::npos) return kResultOk;
        size_t end = path.find('/', start);
        if (end == cStringObj::npos) end = path.size();

        uint32_t r = MapWin32Error(platform::MakeDirectory(path.substr(0, end)));
        // An existing parent is no failure: for "a/b" with "a" present and "b" new, the result is
        // 0.
        if (r == kResultExists) r = kResultDirExisted;
        if (IsFailure(r)) return r;

        position = end + 1;
        if (position >= path.size()) return r;
    }
}
