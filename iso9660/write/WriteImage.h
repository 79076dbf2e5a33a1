#pragma once
#include <cstdint>
#include <functional>

#include "iso9660/cIso9660.h"

namespace iso9660 {

// The in-place writer behind cIso9660::WriteImage: rewrites image's file from its tree
// with a primary hierarchy, a Joliet one when the image had one, and the El Torito boot
// record and catalog when it had them. options are the engine's option bits; progress
// receives 0 to 97 while the data is placed, then 98, 99 and 100.
//
// The whole new image is planned first: every sector's place, the directories, path
// tables and descriptors encoded in memory, every file checked. Only a plan that holds
// is carried out. Returns 0, or -1 with failure saying why: any reason but
// kWriteFailed means the file was not touched. movedSectors, when given, receives the
// number of data sectors that changed place.
int RewriteImage(IsoImage& image, uint32_t options, const std::function<void(int)>& progress,
                 uint64_t* movedSectors = nullptr, enWriteFailure* failure = nullptr);

}  // namespace iso9660
