// Feeds arbitrary bytes to the whole rewrite, as the disk writer's job runs it on the
// image a user picked: open the image read-write, remove a folder, add a file from disk,
// write the image in place, then open the result and walk it. Beyond crashes, leaks
// and hangs, a rewrite that reports success must leave an image that opens again and
// holds the added file with its bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/WalkTree.h"
#include "iso9660/cIso9660.h"

namespace {

const std::string kAddedBytes = "added by the rewrite fuzzer\n";
constexpr const char* kAddedName = "fuzz-added.txt";
// Its name in an image without Joliet, where it comes back as an 8.3 primary name; a
// fuzzed file may come back under the same name.
constexpr const char* kAddedPrimaryName = "fuzz-add.txt";

std::string ScratchPath(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz-rewrite-" + std::to_string(::getpid()) +
           "-" + what;
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first folder below the root, by name; "" when there is none.
std::string FirstFolder(const IsoNode& root) {
    for (uint32_t i = 0; i < root.ChildCount; ++i)
        if (root.Children[i].IsDirectory() && root.Children[i].Name) return root.Children[i].Name;
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string image = ScratchPath("image.iso");
    static const std::string added = ScratchPath("added.txt");
    static const std::string extracted = ScratchPath("extracted.txt");
    static const bool haveAdded = WriteBytes(added, kAddedBytes.data(), kAddedBytes.size());
    if (!haveAdded || !WriteBytes(image, data, size)) return 0;

    bool written = false;
    bool joliet = false;
    {
        cIso9660 engine(cIso9660::PatchBootInfoTable | cIso9660::PadImageTail);
        if (IsoImage* opened = engine.OpenImage(image.c_str())) {
            joliet = (opened->Flags & IsoImage::hasJoliet) != 0;
            const std::string folder = FirstFolder(opened->Root);
            if (!folder.empty() && engine.RemoveNode(folder.c_str()) != cIso9660::kDone)
                std::abort();  // a folder just listed must be removable
            engine.RemoveNode(kAddedName);
            if (engine.AddFile(added.c_str(), kAddedName) == nullptr) std::abort();
            written = engine.WriteImage() == 0;
        }
    }
    if (written) {
        cIso9660 engine(cIso9660::OpenReadOnly);
        IsoImage* reopened = engine.OpenImage(image.c_str());
        if (!reopened) std::abort();  // a rewrite that succeeded left no image
        fuzzwalk::WalkTree(engine, reopened->Root);
        const std::string name = joliet ? kAddedName : kAddedPrimaryName;
        bool found = false;
        for (uint32_t i = 0; i < reopened->Root.ChildCount && !found; ++i) {
            const IsoNode& node = reopened->Root.Children[i];
            found = node.Name == name && node.Size == kAddedBytes.size() &&
                    engine.ExtractNode(extracted.c_str(), &node, true) == cIso9660::kDone &&
                    ReadBytes(extracted) == kAddedBytes;
        }
        if (!found) std::abort();  // the added file or its bytes did not survive
    }
    std::remove(image.c_str());
    return 0;
}
