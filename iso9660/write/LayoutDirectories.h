#pragma once
#include <cstdint>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"
#include "platform/cFd.h"

namespace iso9660 {

// The walk over one hierarchy's directories. Without a file it only assigns each
// directory its extent and size; with one it also writes the directories there.
struct sLayoutContext {
    enHierarchy hierarchy = enHierarchy::kPrimary;
    const platform::cFd* file = nullptr;  // null: lay out only
    uint32_t nextSector = 0;              // the next free sector
    uint32_t directorySectors = 0;        // sectors taken by the directories so far
    int64_t imageTime = 0;                // date of the root's parent record
    bool failed = false;                  // a write failed or a number overflowed
};

// Places directory (and, depth first, every directory below it) at the context's
// next free sector. parent is null for the root, whose parent record carries a zero
// extent and length and the image time. A record never crosses a sector boundary.
void LayoutDirectories(IsoNode& directory, const IsoNode* parent, sLayoutContext& context);

}  // namespace iso9660
