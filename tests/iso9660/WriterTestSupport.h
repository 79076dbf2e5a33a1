#pragma once
// Helpers shared by the image writer's tests: temporary folders, files, running the
// external readers that judge what the writer produced, and trees built by hand.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "iso9660/cIso9660.h"
#include "tests/iso9660/IsoReadFixtures.h"

namespace writetest {

namespace fs = std::filesystem;

// A fresh folder under the temporary directory, removed with everything in it.
using cScratchDir = isotest::cTempDir;

struct sCommandResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs a tool from its argument vector (a bare name is looked up on PATH), no shell
// between; its standard output and errors come back together.
sCommandResult RunCommand(const std::vector<std::string>& argv);
using isotest::HaveTool;

void WriteFile(const std::string& path, const std::string& bytes);
using isotest::ReadFile;
// Bytes that differ from file to file, so that a misplaced sector shows.
std::string PatternBytes(size_t size, uint32_t seed);

// The image paths (Joliet names, "/" separated, no leading "/") mapped to the disk
// files whose bytes they must hold.
using FileMap = std::map<std::string, std::string>;

// Checks the image with isoinfo, xorriso, 7z, bsdtar and iso-info: every reader must
// accept it, and every file extracted must equal its source. Returns "" or what failed.
// joliet says whether the Joliet tree is expected (otherwise the primary names are
// checked through isoinfo's listing only).
std::string CheckWithReaders(const std::string& image, const FileMap& files,
                             const cScratchDir& work, bool joliet);

// A tree assembled node by node, for writing an image without reading one first.
class cHandTree {
public:
    cHandTree();
    ~cHandTree();
    cHandTree(const cHandTree&) = delete;
    cHandTree& operator=(const cHandTree&) = delete;

    IsoImage& Image() { return m_image; }
    IsoNode* AddDirectory(IsoNode& parent, const std::string& name);
    IsoNode* AddDiskFile(IsoNode& parent, const std::string& name, const std::string& diskPath);

private:
    IsoNode* Append(IsoNode& parent, const IsoNode& node);
    IsoImage m_image;
};

}  // namespace writetest
