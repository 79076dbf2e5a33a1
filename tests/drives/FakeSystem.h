#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A made-up machine for the drive search: a sysfs tree shaped like the kernel's
// (relative links from class/block into devices/, subsystem links into bus/), a
// mountinfo file, a swaps file and a /dev folder whose device nodes are plain
// files. It points QUOVANE_SYSFS, QUOVANE_MOUNTINFO, QUOVANE_SWAPS and QUOVANE_DEV
// at itself for its lifetime.
class cFakeSystem {
public:
    enum class enBus { kUsb, kSata };

    struct sDisk {
        std::string name;  // "sdb"
        enBus bus = enBus::kUsb;
        bool removable = true;
        const char* vendor = "Generic ";  // nullptr: the attribute is missing
        const char* model = "Flash Disk      ";
        uint64_t sectors = 0;              // of the whole disk
        std::vector<uint64_t> partitions;  // sectors of sdX1, sdX2, ...
    };

    cFakeSystem();
    ~cFakeSystem();
    cFakeSystem(const cFakeSystem&) = delete;
    cFakeSystem& operator=(const cFakeSystem&) = delete;

    void AddDisk(const sDisk& disk);
    // A device-mapper device (dm-N) stacked on the given devices.
    void AddMappedDevice(const std::string& name, const std::vector<std::string>& lower);
    // A loop device (loopN) attached to a file, named as the kernel shows it.
    void AddLoopDevice(const std::string& name, const std::string& backingFile);

    // Adds a line to mountinfo for a device added before; the mount point is written
    // with the kernel's octal escapes. A device mounted at a real folder of a test's
    // scratch space takes that folder's device number from here on
    // (ScratchFolderDeviceNumber), so that the write job finds the folder to be the
    // volume the tables name.
    void Mount(const std::string& device, const std::string& mountPoint,
               const std::string& root = "/", const std::string& fsType = "vfat");
    // A mount whose device number is the file system's own (btrfs does this).
    void MountWithDeviceNumber(const std::string& device, const std::string& mountPoint,
                               uint32_t major, uint32_t minor);
    // The btrfs made of these devices, as sysfs shows it under fs/btrfs.
    void AddBtrfs(const std::vector<std::string>& devices);
    // A FUSE file system that any user may mount, with whatever source it claims.
    void MountFuse(const std::string& source, const std::string& mountPoint,
                   const std::string& type = "fuse.sshfs");
    void AddSwap(const std::string& device);

    void RemoveDeviceNode(const std::string& name);
    void ReplaceDeviceNodeWithFolder(const std::string& name);

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    struct sDeviceNumber {
        std::string name;
        uint32_t major;
        uint32_t minor;
    };
    void AddBlockDevice(const std::string& sysPath, const std::string& name, uint32_t major,
                        uint32_t minor, uint64_t sectors);
    const sDeviceNumber& NumberOf(const std::string& name) const;
    void TakeFolderNumber(const std::string& device, const std::string& mountPoint);
    void Renumber(sDeviceNumber& device, uint32_t major, uint32_t minor);

    std::filesystem::path m_folder;
    std::vector<sDeviceNumber> m_numbers;
    int m_nextHost = 0;
    int m_nextMountId = 100;
    uint32_t m_nextDiskMinor = 0;
    uint32_t m_nextDmMinor = 0;
    uint32_t m_nextLoopMinor = 0;
    uint32_t m_nextSpareMinor = 200;  // numbers for devices that gave theirs up
};
