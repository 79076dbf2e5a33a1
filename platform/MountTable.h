#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One line of the mount table, with the octal escapes of its paths undone.
struct sMountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// Reads the mount table at MountInfoPath() (the /proc/self/mountinfo format), in its
// order: a later entry on the same mount point lies on top of an earlier one.
uint32_t ReadMountTable(std::vector<sMountEntry>& entries);

// Parses mount table text; lines that do not fit the format are skipped.
std::vector<sMountEntry> ParseMountInfo(const std::string& text);

}  // namespace platform
