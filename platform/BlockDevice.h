#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Block device nodes under DevDirectory().
namespace platform {

// The node of a kernel block device name: DevDirectory() + "/sdb1".
std::string DeviceNodePath(std::string_view name);

// The kernel name of the block device that a system path such as "/dev/sdb1" or
// "/dev/mapper/vg-root" stands for (links followed, looked up under DevDirectory()).
// Empty when the path is not under /dev.
std::string DeviceNameOfNode(std::string_view systemPath);

// The device number of the file system that holds a file; false when it cannot be read.
bool DeviceNumberOfFile(const std::string& path, uint32_t& major, uint32_t& minor);

}  // namespace platform
