// Feeds arbitrary bytes to the image reader as an image file, then walks the tree the
// way the listing and the lookups do. The reader must neither crash nor read out of
// bounds nor hang, whatever the bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/WalkTree.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ImagePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    cIso9660 engine(cIso9660::OpenReadOnly);
    if (IsoImage* image = engine.OpenImage(path.c_str())) {
        fuzzwalk::WalkTree(engine, image->Root);
        if (image->BootNode) (void)image->BootNode->Extent;
        engine.RemoveNode("a");
    }
    engine.CloseImage();
    std::remove(path.c_str());
    return 0;
}
