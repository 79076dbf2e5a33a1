#pragma once
#include <string>
#include <vector>

// Reads the kernel's device tree under SysfsRoot(). Every path here is relative to
// that root ("class/block/sdb1"), so tests can stand a folder of their own in for /sys.
namespace platform {

// The whole content of a sysfs attribute, bytes as the kernel gives them.
bool ReadSysfsText(const std::string& relPath, std::string& text);

// The path with every symbolic link resolved, relative to the root and without a
// leading "/" ("devices/pci0000:00/.../block/sdb/sdb1"). False when it does not
// exist or leads out of the root.
bool ResolveSysfsPath(const std::string& relPath, std::string& resolved);

// Names in a sysfs directory, sorted; empty when it does not exist.
std::vector<std::string> ListSysfsDirectory(const std::string& relPath);

bool SysfsEntryExists(const std::string& relPath);

}  // namespace platform
