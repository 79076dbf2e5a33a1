/*
 * Supports the image writer's tests: running tools, writing patterned files, judging an image with
 * external readers and building an IsoImage tree by hand. CheckWithReaders tries isoinfo, xorriso,
 * 7z, bsdtar and iso-info in that order and skips any that is not installed, so with none
 * installed it returns "". Otherwise it returns the text of the first failure. Extracted trees go
 * through CompareTree, which checks only that each listed file exists with its source's bytes, so
 * extra files pass unnoticed. cHandTree owns the child arrays that Append allocates with calloc,
 * and its destructor frees them depth-first through FreeNodes.
 */
#include "tests/iso9660/WriterTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "iso9660/format/Names.h"
#include "tests/support/ToolProcess.h"

namespace writetest {

sCommandResult RunCommand(const std::vector<std::string>& argv) {
    sCommandResult result;
    result.exitCode = toolprocess::Capture(argv, result.output, true);
    return result;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Missing parent folders are created first, and trunc replaces any earlier contents of the
    // file.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PatternBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The seed is mixed once, then each step multiplies and adds in wrapping 32-bit arithmetic and
    // keeps the top eight bits as the next byte. The same size and seed always give the same
    // bytes.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

namespace {

// "/DIR/FILE.EXT" as the primary hierarchy names an image path.
std::string PrimaryPath(const std::string& imagePath) {
    std::string path;
    size_t start = 0;
    // Each component, the last one too, goes through MakePrimaryName behind a '/': "docs/readme"
    // gives "/DOCS/README".
    for (;;) {
        const size_t slash = imagePath.find('/', start);
        path += '/';
        path += iso9660::MakePrimaryName(imagePath.substr(
            start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return path;
        start = slash + 1;
    }
}

// Stops at the first missing or differing file and names the reader in its message.
std::string CompareTree(const std::string& root, const FileMap& files, const std::string& reader) {
    for (const auto& [imagePath, diskPath] : files) {
        const std::string got = root + "/" + imagePath;
        if (!fs::exists(got)) return reader + ": missing " + imagePath;
        if (ReadFile(got) != ReadFile(diskPath)) return reader + ": differs " + imagePath;
    }
    return "";
}

}  // namespace

std::string CheckWithReaders(const std::string& image, const FileMap& files,
                             const cScratchDir& work, bool joliet) {
    const std::string& q = image;
    if (HaveTool("isoinfo")) {
        auto d = RunCommand({"isoinfo", "-d", "-i", q});
        if (d.exitCode != 0) return "isoinfo -d: " + d.output;
        // isoinfo -d prints the volume descriptors, and for a Joliet image that text must mention
        // Joliet.
        if (joliet && d.output.find("Joliet") == std::string::npos)
            return "isoinfo -d sees no Joliet: " + d.output;
        auto l = RunCommand({"isoinfo", "-l", "-i", q});
        if (l.exitCode != 0 || l.output.find("Directory listing of /") == std::string::npos)
            return "isoinfo -l: " + l.output;
        // The primary tree by its 8.3 names, where no two files of the list share one.
        std::map<std::string, std::vector<std::string>> byPrimary;
        for (const auto& [imagePath, diskPath] : files)
            byPrimary[PrimaryPath(imagePath)].push_back(diskPath);
        for (const auto& [primary, sources] : byPrimary) {
            // Two sources behind one 8.3 path cannot be told apart by extraction, which could
            // return either one's bytes.
            if (sources.size() != 1) continue;
            std::string out;
            // With -x, isoinfo writes the file found at that primary path to the output, which
            // must equal the source bytes.
            const int exitCode = toolprocess::Capture({"isoinfo", "-i", q, "-x", primary}, out);
            if (exitCode != 0 || out != ReadFile(sources.front()))
                return "isoinfo -x (primary) differs: " + primary + " exit " +
                       std::to_string(exitCode);
        }
        if (joliet) {
            for (const auto& [imagePath, diskPath] : files) {
                // isoinfo knows no UTF-8: names beyond ASCII are left to the other readers.
                if (std::any_of(imagePath.begin(), imagePath.end(),
                                [](char c) { return (c & 0x80) != 0; }))
                    continue;
                std::string out;
                const int exitCode =
                    toolprocess::Capture({"isoinfo", "-J", "-i", q, "-x", "/" + imagePath}, out);
                if (exitCode != 0 || out != ReadFile(diskPath))
                    return "isoinfo -J -x differs: " + imagePath + " exit " +
                           std::to_string(exitCode);
            }
        }
    }
    if (HaveTool("xorriso")) {
        auto toc = RunCommand({"xorriso", "-indev", q, "-toc"});
        if (toc.exitCode != 0) return "xorriso -toc: " + toc.output;
        auto check =
            RunCommand({"xorriso", "-abort_on", "FAILURE", "-indev", q, "-check_media", "--"});
        // Passing needs exit status 0 and the summary line, and then every "Media region :" line
        // must contain "+ good".
        bool allGood =
            check.exitCode == 0 && check.output.find("Media checks :") != std::string::npos;
        for (size_t at = check.output.find("Media region :"); at != std::string::npos;
             at = check.output.find("Media region :", at + 1)) {
            // If the last region line has no closing newline, find gives npos and substr takes the
            // rest of the output.
            const std::string line = check.output.substr(at, check.output.find('\n', at) - at);
            if (line.find("+ good") == std::string::npos) allGood = false;
        }
        if (!allGood) return "xorriso -check_media: " + check.output;
        if (joliet) {
            const std::string dir = work / "xorriso-x";
            // Rock Ridge is not read, so the names come from the trees this writer makes.
            auto x = RunCommand({"xorriso", "-read_fs", "norock", "-indev", q, "-osirrox", "on",
                                 "-extract", "/", dir});
            if (x.exitCode != 0) return "xorriso -extract: " + x.output;
            if (auto e = CompareTree(dir, files, "xorriso"); !e.empty()) return e;
            // Gives the owner write permission on everything extracted, so the scratch folder can
            // be emptied later.
            RunCommand({"chmod", "-R", "u+w", dir});
        }
    }
    if (HaveTool("7z")) {
        auto t = RunCommand({"7z", "t", q});
        if (t.exitCode != 0 || t.output.find("Everything is Ok") == std::string::npos)
            return "7z t: " + t.output;
        if (joliet) {
            const std::string dir = work / "7z-x";
            // 7z takes the output folder joined to -o, with no space between them.
            auto x = RunCommand({"7z", "x", "-y", "-o" + dir, q});
            if (x.exitCode != 0) return "7z x: " + x.output;
            if (auto e = CompareTree(dir, files, "7z"); !e.empty()) return e;
        }
    }
    if (HaveTool("bsdtar") && joliet) {
        const std::string dir = work / "bsdtar-x";
        // The target folder is created first, because -C changes into it before extracting.
        fs::create_directories(dir);
        auto x = RunCommand({"bsdtar", "-xf", q, "-C", dir});
        if (x.exitCode != 0) return "bsdtar: " + x.output;
        if (auto e = CompareTree(dir, files, "bsdtar"); !e.empty()) return e;
    }
    if (HaveTool("iso-info")) {
        auto i = RunCommand({"iso-info", "--no-header", "-l", q});
        // Only iso-info's exit status is judged; its listing is not read.
        if (i.exitCode != 0) return "iso-info: " + i.output;
    }
    return "";
}

cHandTree::cHandTree() {
    m_image.Root.Name = m_image.Names.Intern(".");
    m_image.Root.Mode = kIsoModeDirectory;
}

namespace {

void FreeNodes(IsoNode& node) {
    // Children are freed before the array that holds them. The reset pointer and count make a
    // second call on the same node do nothing.
    for (uint32_t i = 0; i < node.ChildCount; ++i) FreeNodes(node.Children[i]);
    std::free(static_cast<void*>(node.Children));
    node.Children = nullptr;
    node.ChildCount = 0;
}

}  // namespace

cHandTree::~cHandTree() {
    FreeNodes(m_image.Root);
}

// Room for 256 children is made at once, so that pointers to nodes stay valid while
// a test builds its tree.
IsoNode* cHandTree::Append(IsoNode& parent, const IsoNode& node) {
    constexpr uint32_t kRoom = 256;
    // The first child allocates all 256 zeroed slots at once. The array is never grown, so a 257th
    // child is refused with nullptr.
    if (!parent.Children) {
        parent.Children = static_cast<IsoNode*>(std::calloc(kRoom, sizeof(IsoNode)));
        parent.ChildCapacity = kRoom;
    }
    if (parent.ChildCount >= kRoom) return nullptr;
    IsoNode* slot = parent.Children + parent.ChildCount++;
    // The node is copied as raw bytes into its slot, and no copy constructor runs.
    std::memcpy(static_cast<void*>(slot), static_cast<const void*>(&node), sizeof(IsoNode));
    return slot;
}

IsoNode* cHandTree::AddDirectory(IsoNode& parent, const std::string& name) {
    IsoNode node;
    node.Name = m_image.Names.Intern(name);
    node.Mode = kIsoModeDirectory;
    node.ModificationTime = 1275395696;
    return Append(parent, node);
}

IsoNode* cHandTree::AddDiskFile(IsoNode& parent, const std::string& name,
                                const std::string& diskPath) {
    IsoNode node;
    node.Name = m_image.Names.Intern(name);
    node.SourcePath = m_image.Names.Intern(diskPath);
    // Size is read from the disk file at this call and narrowed to 32 bits. 0100644 is a regular
    // file that everyone can read and only its owner can write.
    node.Size = static_cast<uint32_t>(fs::file_size(diskPath));
    node.Mode = 0100644;
    node.ModificationTime = 1275395696;
    return Append(parent, node);
}

}  // namespace writetest
