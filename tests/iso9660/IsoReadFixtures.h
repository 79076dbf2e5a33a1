#pragma once
// Helpers of the reader and extraction tests: temporary folders, images made by the
// usual tools, and listings of a tree by our engine and by an external reader, both
// spelled the same way so that they can be compared.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "iso9660/cIso9660.h"

namespace isotest {

namespace fs = std::filesystem;

class cTempDir {
public:
    cTempDir();
    ~cTempDir();
    cTempDir(const cTempDir&) = delete;
    cTempDir& operator=(const cTempDir&) = delete;
    const fs::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// True when the program is on PATH.
bool HaveTool(const std::string& name);
// Runs argv without a shell; returns the exit code (-1 when it could not run). Standard
// output goes to out when given, standard error is dropped.
int RunTool(const std::vector<std::string>& argv, std::string* out = nullptr);
// Runs a program with its standard output going to the file at stdoutPath (such as /dev/full).
int RunToolWritingTo(const std::vector<std::string>& argv, const char* stdoutPath);

void WriteFile(const fs::path& path, const std::string& content);
std::string ReadFile(const fs::path& path);

// One entry of a source tree: a path ending in "/" is a directory, anything else a file
// with the given content.
using tTreeEntry = std::pair<std::string, std::string>;
void MakeTree(const fs::path& root, const std::vector<tTreeEntry>& entries);

// Makes an image of a source tree with the tool command (for example {"xorriso", "-as",
// "mkisofs", "-J"}), to which "-quiet -o IMAGE SRC" is added; returns its path, or an
// empty string when the tool failed.
std::string MakeIso(const cTempDir& dir, const std::string& name,
                    const std::vector<tTreeEntry>& entries, std::vector<std::string> command);

// How a listing spells names: Joliet names as they are; primary names compared without
// their version suffix and trailing dot, in upper case (the way xorriso shows them).
enum class enListForm { kJoliet, kPrimary };

// "dir/" for a directory, "dir/file\tsize" for a file, relative to the root.
std::set<std::string> EngineListing(const IsoNode& root, enListForm form);
std::set<std::string> XorrisoListing(const std::string& image, enListForm form);

// Every file below root by normalised relative path, with its content.
std::map<std::string, std::string> FilesBelow(const fs::path& root, enListForm form,
                                              bool normalise);

// A name as the listing spells it.
std::string NormaliseName(const std::string& name, enListForm form);

// An ASCII name as a Joliet identifier spells it: big-endian UCS-2.
std::string JolietBytes(const std::string& ascii);

// Byte offsets of every occurrence of needle in the file.
std::vector<uint64_t> FindBytes(const std::string& file, const std::string& needle);
// Overwrites bytes of a file in place.
void PatchFile(const std::string& file, uint64_t offset, const std::string& bytes);

}  // namespace isotest
