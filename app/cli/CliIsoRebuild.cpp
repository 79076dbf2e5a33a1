// quovane-cli iso rebuild: removes and adds files in an image and rewrites it in place,
// as the disk writer does with its temporary copy.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliCommands.h"
#include "iso9660/cIso9660.h"
#include "platform/FileStatus.h"
#include "platform/cFd.h"

namespace {

constexpr int kExitFailure = 1;
constexpr uint32_t kFileTypeMask = 0170000;
constexpr uint32_t kRegularFile = 0100000;

struct sEdit {
    bool add = false;
    std::string imagePath;
    std::string diskFile;  // for an addition
};

// Shows the rewrite's progress on one line of the error stream.
class cProgressEngine : public cIso9660 {
public:
    cProgressEngine() : cIso9660(PatchBootInfoTable | PadImageTail) {}
    int ReportProgress(int percent) override {
        std::fprintf(stderr, "\rrebuilding: %3d%%", percent);
        if (percent >= 100) std::fputc('\n', stderr);
        return 0;
    }
};

// Why an image would not open for rewriting, in words; the engine only says that it did not.
std::string WhyNotOpened(const char* path) {
    platform::sFileStatus status;
    if (!platform::GetFileStatus(path, status)) return "no such file";
    uint32_t error = 0;
    if (!platform::OpenFile(path, platform::enOpenMode::kReadWrite, error))
        return "it cannot be opened for writing";
    if (status.size == 0 || status.size % kIsoSectorSize != 0)
        return "its size is not a whole number of 2048-byte sectors";
    return "no readable ISO 9660 volume descriptors";
}

int Usage() {
    std::fputs(
        "usage: quovane-cli iso rebuild IMAGE [--remove IMAGEPATH]... [--add IMAGEPATH=FILE]...\n",
        stderr);
    return kExitUsage;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return kExitFailure;
}

// An image path as the tree spells it: no leading "/", and only plain components, so
// that nothing added can later be extracted outside its folder.
bool NormaliseImagePath(std::string& path) {
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part = std::string_view(path).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool ParseEdits(int argc, char** argv, std::vector<sEdit>& edits) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        sEdit edit;
        const std::string_view option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--remove") {
            edit.imagePath = value;
        } else if (option == "--add") {
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq + 1 == value.size()) return false;
            edit.add = true;
            edit.imagePath = value.substr(0, eq);
            edit.diskFile = value.substr(eq + 1);
        } else {
            return false;
        }
        edits.push_back(std::move(edit));
    }
    return true;
}

int Apply(cIso9660& engine, IsoImage& image, sEdit& edit) {
    if (!NormaliseImagePath(edit.imagePath))
        return Fail("not a usable image path: " + edit.imagePath);
    const char* path = edit.imagePath.c_str();
    IsoNode* existing = engine.FindNode(&image.Root, path, nullptr, cIso9660::kWholePath);
    if (!edit.add) {
        if (!existing || engine.RemoveNode(path) != cIso9660::kDone)
            return Fail("not in the image: " + edit.imagePath);
        return 0;
    }
    platform::sFileStatus status;
    if (!platform::GetFileStatus(edit.diskFile, status))
        return Fail("cannot read " + edit.diskFile);
    if ((status.mode & kFileTypeMask) != kRegularFile)
        return Fail("not a regular file: " + edit.diskFile);
    if (status.size > UINT32_MAX)
        return Fail("too large for an ISO 9660 file (4 GiB or more): " + edit.diskFile);
    if (existing) {
        // As the disk writer's copy tool does: a file at the path is replaced.
        if (existing->IsDirectory()) return Fail("a directory in the image: " + edit.imagePath);
        engine.RemoveNode(path);
    }
    const size_t slash = edit.imagePath.rfind('/');
    if (slash != std::string::npos) {
        const std::string parent = edit.imagePath.substr(0, slash);
        const IsoNode* dir =
            engine.FindNode(&image.Root, parent.c_str(), nullptr, cIso9660::kWholePath);
        if (!dir || !dir->IsDirectory()) return Fail("no directory " + parent + " in the image");
    }
    if (!engine.AddFile(edit.diskFile.c_str(), path))
        return Fail("cannot add " + edit.diskFile + " at " + edit.imagePath);
    return 0;
}

}  // namespace

int RunIsoRebuild(int argc, char** argv) {
    std::vector<sEdit> edits;
    if (argc < 1 || !ParseEdits(argc, argv, edits)) return Usage();
    const char* imageFile = argv[0];

    ImageTime = static_cast<int64_t>(std::time(nullptr));
    cProgressEngine engine;
    IsoImage* image = engine.OpenImage(imageFile);
    if (!image)
        return Fail(std::string("cannot open image ") + imageFile + ": " + WhyNotOpened(imageFile));
    for (sEdit& edit : edits)
        if (int r = Apply(engine, *image, edit); r != 0) return r;  // the image is untouched so far
    if (engine.WriteImage() != 0) {
        std::fputc('\n', stderr);
        return Fail(std::string("rewriting failed; the image is no longer usable: ") + imageFile);
    }
    return 0;
}
