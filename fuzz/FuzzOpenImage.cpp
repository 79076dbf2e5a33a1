// Feeds arbitrary bytes to the image reader as an image file, then walks the tree the
// way the listing and the lookups do. The reader must neither crash nor read out of
// bounds nor hang, whatever the bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "iso9660/cIso9660.h"

namespace {

std::string ImagePath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/fuzz-open-image-" +
               std::to_string(::getpid()) + ".iso";
    }();
    return path;
}

size_t Walk(cIso9660& engine, IsoNode& root, IsoNode& dir, std::string& path, unsigned depth) {
    size_t count = 0;
    for (uint32_t i = 0; i < dir.ChildCount; ++i) {
        IsoNode& child = dir.Children[i];
        const size_t mark = path.size();
        if (!path.empty()) path += '/';
        path += child.Name;
        ++count;
        // Every node must be found again by its path.
        if (engine.FindNode(&root, path.c_str(), nullptr, cIso9660::kWholePath) == nullptr)
            std::abort();
        if (child.IsDirectory() && depth < 300) count += Walk(engine, root, child, path, depth + 1);
        path.resize(mark);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ImagePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    cIso9660 engine(cIso9660::OpenReadOnly);
    if (IsoImage* image = engine.OpenImage(path.c_str())) {
        std::string walkPath;
        Walk(engine, image->Root, image->Root, walkPath, 0);
        if (image->BootNode) (void)image->BootNode->Extent;
        engine.RemoveNode("a");
    }
    engine.CloseImage();
    std::remove(path.c_str());
    return 0;
}
