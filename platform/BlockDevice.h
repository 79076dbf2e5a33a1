#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cFd.h"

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

// The block device a helper works on, named by number rather than by a node's name.
struct sDeviceId {
    uint32_t major = 0;
    uint32_t minor = 0;
    // The kernel's disk sequence number, which no later disk reuses (a stick pulled and
    // another plugged in gets a new one even with the same name and number); 0 where
    // the kernel has none.
    uint64_t sequence = 0;

    bool operator==(const sDeviceId&) const = default;
};

// "8:16", or "8:16:42" with a sequence number.
std::string DeviceIdText(const sDeviceId& id);
bool ParseDeviceId(std::string_view text, sDeviceId& id);

// Opens the block device node at path, for reading or for reading and writing, and
// checks the opened descriptor itself, so that nothing can be swapped in after the
// checks: it must be the block device id.major:id.minor and, when id.sequence is not
// 0, belong to the disk with that sequence number. In a test's device folder
// (DevDirectory() redirected while test settings are honoured) a regular file
// stands in for the device and the number checks are skipped. A link at path is not
// followed. On failure the result is empty and error holds a Win32-style number
// (kNotReady for a node that is not that device).
cFd OpenBlockDevice(const std::string& path, const sDeviceId& id, bool writable, uint32_t& error);

}  // namespace platform
