#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The mounted file systems as the kernel lists them in mountinfo, and the swap areas.
namespace platform {

struct sMountEntry {
    uint32_t major = 0;  // device number of the mounted file system
    uint32_t minor = 0;
    std::string root;          // the folder of the file system that is mounted ("/" for all of it)
    std::string mountPoint;    // escapes decoded: "/media/my stick"
    std::string fsType;        // "vfat", "ext4", "fuseblk"
    std::string source;        // "/dev/sdb1", or whatever the file system put there
    std::string superOptions;  // the file system's own options: "rw,uid=1000,gid=1000,fmask=0022"
};

// Parses mountinfo text; lines that do not have the expected fields are passed over.
std::vector<sMountEntry> ParseMountInfo(std::string_view text);

// The entry mounted at root (trailing "/" ignored) that a path there reaches: the last
// one listed for that mount point, since a later mount lies on top. Null when none.
const sMountEntry* MountOnTop(const std::vector<sMountEntry>& entries, std::string_view root);

// Reads MountInfoPath(). False (error holds a Win32-style number) when it cannot be read.
bool ReadMountTable(std::vector<sMountEntry>& entries, uint32_t& error);

struct sSwapArea {
    std::string path;     // as listed: "/dev/sda2", "/swapfile"
    bool isFile = false;  // a swap file rather than a device
};

// The active swap areas (SwapsPath()); empty when none or when the list cannot be read.
std::vector<sSwapArea> ReadSwapAreas();

}  // namespace platform
