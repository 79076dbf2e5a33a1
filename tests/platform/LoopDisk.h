#pragma once
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/ToolProcess.h"

// A disk file attached to a loop device, its partitions as block devices of their own:
// a real disk for a test, made from a file. Needs root; Attached() tells whether it
// worked. The device is detached when the object ends, whatever the test did.
class cLoopDisk {
public:
    explicit cLoopDisk(const std::string& file) {
        if (::geteuid() != 0) return;
        std::string node;
        if (toolprocess::Capture({"losetup", "--find", "--show", "--partscan", file}, node) != 0)
            return;
        while (!node.empty() && node.back() == '\n') node.pop_back();
        m_disk = node;
        // Some kernels leave the partition table to user space: partx reads it and
        // asks the kernel for the partitions.
        if (!std::filesystem::exists(PartitionNode(1)))
            (void)toolprocess::Run({"partx", "--add", m_disk});
    }
    ~cLoopDisk() {
        if (!m_disk.empty()) (void)toolprocess::Run({"losetup", "--detach", m_disk});
    }
    cLoopDisk(const cLoopDisk&) = delete;
    cLoopDisk& operator=(const cLoopDisk&) = delete;

    bool Attached() const { return !m_disk.empty() && IsBlockDevice(PartitionNode(1)); }

    // "/dev/loop3", and its partition n "/dev/loop3p1".
    const std::string& DiskNode() const { return m_disk; }
    std::string PartitionNode(unsigned n) const { return m_disk + "p" + std::to_string(n); }

    // The block device's number "MAJ:MIN"; empty when node is no block device.
    static std::string DeviceNumber(const std::string& node) {
        struct stat info {};
        if (::stat(node.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return "";
        return std::to_string(::major(info.st_rdev)) + ":" + std::to_string(::minor(info.st_rdev));
    }

private:
    static bool IsBlockDevice(const std::string& node) { return !DeviceNumber(node).empty(); }

    std::string m_disk;
};
