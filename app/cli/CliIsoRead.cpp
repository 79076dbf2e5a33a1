// quovane-cli iso list / iso extract: the image engine's reader and extraction, headless.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli/CliCommands.h"
#include "app/cli/CliIsoMessages.h"
#include "common/Win32Error.h"
#include "iso9660/cIso9660.h"
#include "platform/FileStatus.h"
#include "platform/cFd.h"

namespace {

// Exit codes besides kExitUsage: 1 for failures, and 17 only when extraction finds its target
// already present without --overwrite.
constexpr int kExitFailure = 1;
constexpr int kExitExists = 17;

// The reason an image did not open, and what a listing or extraction leaves out.
std::string WhyNotOpened(const cIso9660& engine, const char* path) {
    // Both commands open the image read-only, so the reason is always worded for that mode.
    return OpenFailureText(engine.OpenFailure(), path, platform::enOpenMode::kRead);
}

// Prints only when the damage bits map to some text; the command then carries on with whatever the
// reader kept.
void WarnOfDamage(const cIso9660& engine) {
    const std::string damage = ReadDamageText(engine.ReadDamage());
    if (!damage.empty())
        std::fprintf(stderr, "warning: parts of the image were left out: %s\n", damage.c_str());
}

// Walks depth-first and appends one line per node: the path joined with '/', then either '/' for a
// folder or a tab and the byte size for a file. For example, a 1234-byte "vmlinuz" in folder
// "boot" gives "boot/vmlinuz\t1234". The path buffer is shared across calls and is cut back to
// mark after each child, so siblings do not inherit each other's names.
void ListTree(const IsoNode& dir, std::string& path, std::string& out) {
    for (uint32_t i = 0; i < dir.ChildCount; ++i) {
        const IsoNode& child = dir.Children[i];
        const size_t mark = path.size();
        if (!path.empty()) path += '/';
        path += child.Name;
        out += path;
        if (child.IsDirectory()) {
            out += "/\n";
        } else {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, child.Size).ptr;
            out += '\t';
            out.append(digits, static_cast<size_t>(end - digits));
            out += '\n';
        }
        // Once the buffer passes 64 KiB it is written out and emptied, so a large tree is never
        // held whole; the caller writes whatever remains.
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        // A folder's own line comes before its contents, so each parent is listed ahead of its
        // children.
        if (child.IsDirectory()) ListTree(child, path, out);
        path.resize(mark);
    }
}

}  // namespace

int RunIsoList(int argc, char** argv) {
    if (argc != 1) {
        std::fputs("usage: quovane-cli iso list IMAGE\n", stderr);
        return kExitUsage;
    }
    cIso9660 engine(cIso9660::OpenReadOnly);
    const IsoImage* image = engine.OpenImage(argv[0]);
    if (!image) {
        std::fprintf(stderr, "cannot open image: %s\n", WhyNotOpened(engine, argv[0]).c_str());
        return kExitUsage;
    }
    WarnOfDamage(engine);
    std::string path, out;
    // The walk starts with an empty path, so top-level entries carry no leading slash.
    ListTree(image->Root, path, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The stream's error flag stays set once any write failed, even if later ones went
    // through: a listing cut short must not end with success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("cannot write the listing\n", stderr);
        return kExitFailure;
    }
    return 0;
}

int RunIsoExtract(int argc, char** argv) {
    bool overwrite = false;
    // --overwrite is recognised only as the fourth argument; in any other position the argument
    // count fails the check.
    if (argc == 4 && std::strcmp(argv[3], "--overwrite") == 0) {
        overwrite = true;
    } else if (argc != 3) {
        std::fputs("usage: quovane-cli iso extract IMAGE IMAGEPATH DEST [--overwrite]\n", stderr);
        return kExitUsage;
    }
    const char* imageFile = argv[0];
    const char* imagePath = argv[1];
    const char* dest = argv[2];
    while (*imagePath == '/') ++imagePath;  // "/boot" and "boot" name the same node

    cIso9660 engine(cIso9660::OpenReadOnly);
    IsoImage* image = engine.OpenImage(imageFile);
    if (!image) {
        std::fprintf(stderr, "cannot open image: %s\n", WhyNotOpened(engine, imageFile).c_str());
        return kExitFailure;
    }
    WarnOfDamage(engine);
    const IsoNode* node = engine.FindNode(&image->Root, imagePath, nullptr, cIso9660::kWholePath);
    if (!node) {
        std::fprintf(stderr, "not in the image: %s\n", imagePath);
        return kExitFailure;
    }
    int result = cIso9660::kFailed;
    if (node->IsDirectory()) {
        platform::sFileStatus status;
        // A folder is extracted only into a folder that already exists; dest's mode is tested for
        // the directory bit.
        if (!platform::GetFileStatus(dest, status) || (status.mode & kIsoModeDirectory) == 0) {
            std::fprintf(stderr, "not an existing folder: %s\n", dest);
            return kExitFailure;
        }
        // ExtractDirectory is given the image path rather than the node that was found, and an
        // empty path stands for the root, which is printed as "/".
        result = engine.ExtractDirectory(dest, imagePath, overwrite);
    } else {
        result = engine.ExtractNode(dest, node, overwrite);
    }
    // kExists is checked before the other results so that it gets its own exit code, 17.
    if (result == cIso9660::kExists) {
        std::fprintf(stderr, "already exists (use --overwrite to replace): %s\n", dest);
        return kExitExists;
    }
    if (result != cIso9660::kDone) {
        std::fprintf(stderr, "extraction failed: %s to %s\n", imagePath, dest);
        return kExitFailure;
    }
    std::printf("extracted %s to %s\n", *imagePath ? imagePath : "/", dest);
    return 0;
}
