// quovane-cli iso rebuild: removes and adds files in an image and rewrites it in place,
// as the disk writer does with its temporary copy.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliCommands.h"
#include "app/cli/CliIsoMessages.h"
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
    cProgressEngine() : cIso9660(PatchBootInfoTable | PadImageTail | ReleaseTailLater) {}
    int ReportProgress(int percent) override {
        std::fprintf(stderr, "\rrebuilding: %3d%%", percent);
        if (percent >= 100) std::fputc('\n', stderr);
        return 0;
    }
};

int Usage() {
    std::fputs(
        "usage: quovane-cli iso rebuild IMAGE [--remove IMAGEPATH]... [--add IMAGEPATH=FILE]...\n"
        "                               [--lose-long-names]\n",
        stderr);
    return kExitUsage;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return kExitFailure;
}

// A refusal before the first write: the file is as it was.
int Refuse(const std::string& why, const char* imageFile) {
    return Fail(why + "; the image is unchanged: " + imageFile);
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

bool ParseEdits(int argc, char** argv, std::vector<sEdit>& edits, bool& loseLongNames) {
    for (int i = 1; i < argc; i += 2) {
        if (std::string_view(argv[i]) == "--lose-long-names") {
            loseLongNames = true;
            --i;
            continue;
        }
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

// Makes one edit of the tree; what stands in the way, or "" when it is done.
std::string Apply(cIso9660& engine, IsoImage& image, sEdit& edit) {
    if (!NormaliseImagePath(edit.imagePath)) return "not a usable image path: " + edit.imagePath;
    const char* path = edit.imagePath.c_str();
    IsoNode* existing = engine.FindNode(&image.Root, path, nullptr, cIso9660::kWholePath);
    if (!edit.add) {
        if (!existing || engine.RemoveNode(path) != cIso9660::kDone)
            return "not in the image: " + edit.imagePath;
        return "";
    }
    platform::sFileStatus status;
    if (!platform::GetFileStatus(edit.diskFile, status)) return "cannot read " + edit.diskFile;
    if ((status.mode & kFileTypeMask) != kRegularFile)
        return "not a regular file: " + edit.diskFile;
    if (status.size > UINT32_MAX)
        return "too large for an ISO 9660 file (4 GiB or more): " + edit.diskFile;
    if (existing) {
        // As the disk writer's copy tool does: a file at the path is replaced.
        if (existing->IsDirectory()) return "a directory in the image: " + edit.imagePath;
        engine.RemoveNode(path);
    }
    const size_t slash = edit.imagePath.rfind('/');
    if (slash != std::string::npos) {
        const std::string parent = edit.imagePath.substr(0, slash);
        const IsoNode* dir =
            engine.FindNode(&image.Root, parent.c_str(), nullptr, cIso9660::kWholePath);
        if (!dir || !dir->IsDirectory()) return "no directory " + parent + " in the image";
    }
    if (!engine.AddFile(edit.diskFile.c_str(), path))
        return "cannot add " + edit.diskFile + " at " + edit.imagePath;
    return "";
}

}  // namespace

int RunIsoRebuild(int argc, char** argv) {
    std::vector<sEdit> edits;
    bool loseLongNames = false;
    if (argc < 1 || !ParseEdits(argc, argv, edits, loseLongNames)) return Usage();
    const char* imageFile = argv[0];

    ImageTime = static_cast<int64_t>(std::time(nullptr));
    cProgressEngine engine;
    IsoImage* image = engine.OpenImage(imageFile);
    if (!image)
        return Fail(
            std::string("cannot open image ") + imageFile + ": " +
            OpenFailureText(engine.OpenFailure(), imageFile, platform::enOpenMode::kReadWrite));
    // The rewrite carries primary and Joliet names only: an image whose long names live
    // in Rock Ridge alone would come out with 8.3 names, which its boot loader may not
    // find (GRUB looking for its modules, say).
    const uint32_t flags = image->Flags;
    if ((flags & IsoImage::hasRockRidge) && !(flags & IsoImage::hasJoliet) && !loseLongNames)
        return Refuse(
            "the image keeps its long names only in Rock Ridge, which a rebuilt image "
            "does not carry: its names would shrink to 8.3 (--lose-long-names "
            "rebuilds it anyway)",
            imageFile);
    for (sEdit& edit : edits)
        if (const std::string why = Apply(engine, *image, edit); !why.empty())
            return Refuse(why, imageFile);
    if (engine.WriteImage() != 0) {
        std::fputc('\n', stderr);
        const enWriteFailure why = engine.WriteFailure();
        if (why != enWriteFailure::kWriteFailed)
            return Refuse("rewriting refused: " + WriteFailureText(why), imageFile);
        return Fail("rewriting failed part-way (" + WriteFailureText(why) +
                    "); the image is no longer usable: " + imageFile);
    }
    return 0;
}
