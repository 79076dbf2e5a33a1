#pragma once
#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"

namespace iso9660 {

// Sorts every children array of the image's tree, recursively, in the order of the
// hierarchy: ComparePrimaryNames for the primary one, the engine's name order for
// Joliet. The image's boot node keeps pointing at the same entry when its array is
// reordered. False when memory runs out.
bool SortTree(IsoImage& image, enHierarchy hierarchy);

}  // namespace iso9660
