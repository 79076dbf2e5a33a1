// The walk both fuzz targets make over a tree they opened: every node, depth first, must
// be found again by its whole path, as the listing and the lookups find it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "iso9660/cIso9660.h"

namespace fuzzwalk {

// Returns the number of nodes below dir; aborts (the fuzzer's finding) on a node the
// lookup misses. path holds dir's path and is left as it came.
inline size_t Walk(cIso9660& engine, IsoNode& root, IsoNode& dir, std::string& path,
                   unsigned depth) {
    size_t count = 0;
    for (uint32_t i = 0; i < dir.ChildCount; ++i) {
        IsoNode& child = dir.Children[i];
        const size_t mark = path.size();
        if (!path.empty()) path += '/';
        path += child.Name;
        ++count;
        if (engine.FindNode(&root, path.c_str(), nullptr, cIso9660::kWholePath) == nullptr)
            std::abort();
        if (child.IsDirectory() && depth < 300) count += Walk(engine, root, child, path, depth + 1);
        path.resize(mark);
    }
    return count;
}

inline size_t WalkTree(cIso9660& engine, IsoNode& root) {
    std::string path;
    return Walk(engine, root, root, path, 0);
}

}  // namespace fuzzwalk
