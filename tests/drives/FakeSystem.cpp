/*
 * Builds a throwaway machine under a randomly named folder in the temp directory and points the
 * four QUOVANE_ variables at it until destruction. The machine has a sysfs tree whose class/block
 * and dev/block entries are relative links into devices/, a mountinfo file, a swaps file, and a
 * dev folder of empty files in place of device nodes. Disks, mapped devices and loop devices all
 * go through AddBlockDevice, which records each name with its major:minor in m_numbers. The mount
 * calls append mountinfo lines that name those numbers, so a device must be added before it is
 * mounted. Counters hand out SCSI hosts, minors and mount ids in call order. TakeFolderNumber may
 * move numbers between devices and rewrite mountinfo to match.
 */
#include "tests/drives/FakeSystem.h"

#include "tests/platform/ScratchFolderDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Truncates any earlier content and first creates missing parent folders, so a deep sysfs
// attribute can be written in one call.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Creates no folders, so the file's folder must exist; it is used only for mountinfo and swaps,
// which the constructor creates.
void AppendText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// A link written relative to its own folder, as sysfs writes them.
void RelativeLink(const fs::path& link, const fs::path& target) {
    fs::create_directories(link.parent_path());
    // Both paths lie under m_folder, so the link resolves wherever the tree sits; e.g. a link
    // sys/class/block/sdb to sys/devices/x/block/sdb holds ../../devices/x/block/sdb.
    fs::create_directory_symlink(target.lexically_relative(link.parent_path()), link);
}

// Writes a path as mountinfo does: space, tab and backslash become the octal escapes \040, \011
// and \134, so "MY STICK" becomes "MY\040STICK"; every other character passes through unchanged.
std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ')
            out += "\\040";
        else if (c == '\t')
            out += "\\011";
        else if (c == '\\')
            out += "\\134";
        else
            out += c;
    }
    return out;
}

}  // namespace

cFakeSystem::cFakeSystem() {
    std::random_device random;
    m_folder = fs::temp_directory_path() / ("quovane-drives-" + std::to_string(random()));
    fs::create_directories(m_folder / "sys/class/block");
    fs::create_directories(m_folder / "sys/bus/usb");
    fs::create_directories(m_folder / "sys/bus/scsi");
    fs::create_directories(m_folder / "dev");
    // The base table holds only proc, sysfs and a tmpfs, so a fresh system has no drive mounted;
    // their ids stay below the 100 that m_nextMountId starts at.
    WriteText(m_folder / "mountinfo",
              "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
              "22 27 0:21 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
              "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw,size=24683500k\n");
    WriteText(m_folder / "swaps", "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n");
    ::setenv("QUOVANE_SYSFS", (m_folder / "sys").c_str(), 1);
    ::setenv("QUOVANE_MOUNTINFO", (m_folder / "mountinfo").c_str(), 1);
    ::setenv("QUOVANE_SWAPS", (m_folder / "swaps").c_str(), 1);
    ::setenv("QUOVANE_DEV", (m_folder / "dev").c_str(), 1);
}

cFakeSystem::~cFakeSystem() {
    // Clears rather than restores the variables, so any values they held before construction are
    // gone afterwards.
    for (const char* name : {"QUOVANE_SYSFS", "QUOVANE_MOUNTINFO", "QUOVANE_SWAPS", "QUOVANE_DEV"})
        ::unsetenv(name);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(m_folder, error);
}

// For sdb at 8:16 this writes dev as "8:16", makes the links class/block/sdb and dev/block/8:16 to
// the folder, and creates an empty dev/sdb; NumberOf and TakeFolderNumber search the m_numbers
// record.
void cFakeSystem::AddBlockDevice(const std::string& sysPath, const std::string& name,
                                 uint32_t major, uint32_t minor, uint64_t sectors) {
    fs::path sys = m_folder / "sys";
    fs::path dir = sys / sysPath;
    WriteText(dir / "dev", std::to_string(major) + ":" + std::to_string(minor) + "\n");
    WriteText(dir / "size", std::to_string(sectors) + "\n");
    RelativeLink(sys / "class/block" / name, dir);
    RelativeLink(sys / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor)), dir);
    WriteText(m_folder / "dev" / name, "");
    m_numbers.push_back({name, major, minor});
}

void cFakeSystem::AddDisk(const sDisk& disk) {
    fs::path sys = m_folder / "sys";
    // Each disk gets its own host, counted from 0, with the port one higher; the first USB disk
    // lands under usb2/2-1/2-1:1.0/host0/target0:0:0/0:0:0:0/block/<name>, and a SATA one under
    // ata1/host0/....
    int host = m_nextHost++;
    std::string scsi = std::to_string(host) + ":0:0:0";
    std::string port = std::to_string(host + 1);
    fs::path parent =
        disk.bus == enBus::kUsb
            ? fs::path("devices/pci0000:00/0000:00:14.0/usb2/2-" + port + "/2-" + port + ":1.0")
            : fs::path("devices/pci0000:00/0000:00:17.0/ata" + port);
    fs::path scsiDevice = parent / ("host" + std::to_string(host)) /
                          ("target" + std::to_string(host) + ":0:0") / scsi;
    fs::path diskPath = scsiDevice / "block" / disk.name;

    // Every USB disk shares usb2, and making an existing link would throw, so a subsystem link
    // that is already there is kept.
    if (disk.bus == enBus::kUsb) {
        for (fs::path hub :
             {fs::path("devices/pci0000:00/0000:00:14.0/usb2"), parent.parent_path(), parent})
            if (!fs::exists(sys / hub / "subsystem"))
                RelativeLink(sys / hub / "subsystem", sys / "bus/usb");
    }
    RelativeLink(sys / scsiDevice / "subsystem", sys / "bus/scsi");
    // A null vendor or model leaves that attribute file out.
    if (disk.vendor) WriteText(sys / scsiDevice / "vendor", std::string(disk.vendor) + "\n");
    if (disk.model) WriteText(sys / scsiDevice / "model", std::string(disk.model) + "\n");

    // Disks take major 8 and minors 0, 16, 32, ..., which leaves the minors in between for their
    // partitions.
    uint32_t minor = m_nextDiskMinor;
    m_nextDiskMinor += 16;
    AddBlockDevice(diskPath.generic_string(), disk.name, 8, minor, disk.sectors);
    // Written after AddBlockDevice, which creates the disk's folder.
    WriteText(sys / diskPath / "removable", disk.removable ? "1\n" : "0\n");
    RelativeLink(sys / diskPath / "device", sys / scsiDevice);
    fs::create_directories(sys / diskPath / "slaves");
    fs::create_directories(sys / diskPath / "holders");
    // Partitions lie end to end from sector 2048; sizes {100, 200} on a first disk named sdb give
    // sdb1 at 8:1 starting at 2048 and sdb2 at 8:2 starting at 2148.
    uint64_t start = 2048;
    for (size_t i = 0; i < disk.partitions.size(); ++i) {
        std::string name = disk.name + std::to_string(i + 1);
        fs::path partPath = diskPath / name;
        AddBlockDevice(partPath.generic_string(), name, 8, minor + static_cast<uint32_t>(i) + 1,
                       disk.partitions[i]);
        WriteText(sys / partPath / "partition", std::to_string(i + 1) + "\n");
        WriteText(sys / partPath / "start", std::to_string(start) + "\n");
        start += disk.partitions[i];
    }
}

void cFakeSystem::AddMappedDevice(const std::string& name, const std::vector<std::string>& lower) {
    fs::path sys = m_folder / "sys";
    fs::path path = fs::path("devices/virtual/block") / name;
    // Mapped devices take major 254, minors from 0 in call order, and a fixed 1000000 sectors.
    AddBlockDevice(path.generic_string(), name, 254, m_nextDmMinor++, 1000000);
    WriteText(sys / path / "removable", "0\n");
    fs::create_directories(sys / path / "slaves");
    for (const std::string& below : lower) {
        fs::path target;
        // A lower device must be added first; on failure the fatal assertion returns from this
        // function, keeping only the slave links made so far.
        ASSERT_TRUE(fs::exists(sys / "class/block" / below)) << below;
        // Resolves the class/block link so the slave link points at the device's real folder
        // rather than at another link.
        target = fs::canonical(sys / "class/block" / below);
        RelativeLink(sys / path / "slaves" / below, target);
    }
}

void cFakeSystem::AddLoopDevice(const std::string& name, const std::string& backingFile) {
    fs::path path = fs::path("devices/virtual/block") / name;
    // Loop devices take major 7, minors from 0 in call order, and 800000 sectors.
    AddBlockDevice(path.generic_string(), name, 7, m_nextLoopMinor++, 800000);
    WriteText(m_folder / "sys" / path / "removable", "0\n");
    WriteText(m_folder / "sys" / path / "loop/backing_file", backingFile + "\n");
}

const cFakeSystem::sDeviceNumber& cFakeSystem::NumberOf(const std::string& name) const {
    // Returns the first record with the name, and throws std::invalid_argument for a name never
    // added, such as a device mounted before being added.
    for (const sDeviceNumber& number : m_numbers)
        if (number.name == name) return number;
    throw std::invalid_argument("no such fake device: " + name);
}

// The class/block link, which does not depend on the number, finds the folder; the record passed
// in is updated in place, so it must be an element of m_numbers for NumberOf to see the change.
void cFakeSystem::Renumber(sDeviceNumber& device, uint32_t major, uint32_t minor) {
    const fs::path sys = m_folder / "sys";
    const fs::path folder = fs::canonical(sys / "class/block" / device.name);
    fs::remove(sys / "dev/block" /
               (std::to_string(device.major) + ":" + std::to_string(device.minor)));
    WriteText(folder / "dev", std::to_string(major) + ":" + std::to_string(minor) + "\n");
    RelativeLink(sys / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor)), folder);
    device.major = major;
    device.minor = minor;
}

void cFakeSystem::TakeFolderNumber(const std::string& device, const std::string& mountPoint) {
    const std::string real = ScratchFolderDeviceNumber(mountPoint);
    // An empty answer means there is no folder number to take, and nothing changes.
    if (real.empty()) return;
    const uint32_t major = static_cast<uint32_t>(std::stoul(real.substr(0, real.find(':'))));
    const uint32_t minor = static_cast<uint32_t>(std::stoul(real.substr(real.find(':') + 1)));
    // A device that had the folder's number gives it up, and the lines that name it
    // follow it to its new one.
    for (sDeviceNumber& other : m_numbers) {
        // Only another device that holds exactly the folder's number moves; the mounted device
        // itself is dealt with by the loop below.
        if (other.major != major || other.minor != minor || other.name == device) continue;
        // Displaced devices go to major 8 with minors from 200 upward, one new minor for each
        // move.
        const uint32_t spare = m_nextSpareMinor++;
        Renumber(other, 8, spare);
        std::ifstream in(m_folder / "mountinfo", std::ios::binary);
        std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The parent id 27 and the trailing space are part of the match, so moving 8:2 rewrites "
        // 27 8:2 " to " 27 8:200 " but leaves a line for 8:20 alone.
        const std::string from = " 27 " + real + " ";
        const std::string to = " 27 8:" + std::to_string(spare) + " ";
        for (size_t at = table.find(from); at != std::string::npos; at = table.find(from, at))
            table.replace(at, from.size(), to);
        WriteText(m_folder / "mountinfo", table);
    }
    // The mounted device then takes the folder's number if it does not hold it already.
    for (sDeviceNumber& own : m_numbers)
        if (own.name == device && (own.major != major || own.minor != minor))
            Renumber(own, major, minor);
}

void cFakeSystem::Mount(const std::string& device, const std::string& mountPoint,
                        const std::string& root, const std::string& fsType) {
    // Must come first: it may renumber the device, and the line below reads the number afterwards.
    TakeFolderNumber(device, mountPoint);
    const sDeviceNumber& number = NumberOf(device);
    // Mount ids count up from 100 and are shared with the other mount calls and AddBtrfs; the id
    // also serves as the shared: peer group.
    int id = m_nextMountId++;
    AppendText(m_folder / "mountinfo",
               std::to_string(id) + " 27 " + std::to_string(number.major) + ":" +
                   std::to_string(number.minor) + " " + Escaped(root) + " " + Escaped(mountPoint) +
                   " rw,nosuid,nodev,relatime shared:" + std::to_string(id) + " - " + fsType +
                   " /dev/" + device + " rw,fmask=0022,dmask=0022,codepage=437,iocharset=ascii\n");
}

void cFakeSystem::MountWithDeviceNumber(const std::string& device, const std::string& mountPoint,
                                        uint32_t major, uint32_t minor) {
    // Uses the caller's number and neither looks up nor renumbers the device, so the device need
    // not have been added.
    AppendText(m_folder / "mountinfo",
               std::to_string(m_nextMountId++) + " 27 " + std::to_string(major) + ":" +
                   std::to_string(minor) + " / " + Escaped(mountPoint) +
                   " rw,relatime - btrfs /dev/" + device + " rw,subvol=/\n");
}

void cFakeSystem::AddBtrfs(const std::vector<std::string>& devices) {
    const fs::path sys = m_folder / "sys";
    // Each call uses up one mount id for the folder name's suffix, so each btrfs gets its own
    // folder.
    const fs::path filesystem =
        sys / "fs/btrfs" /
        ("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e" + std::to_string(100 + m_nextMountId++));
    for (const std::string& device : devices)
        RelativeLink(filesystem / "devices" / device, fs::canonical(sys / "class/block" / device));
}

void cFakeSystem::MountFuse(const std::string& source, const std::string& mountPoint,
                            const std::string& type) {
    const int id = m_nextMountId++;
    // The device number is 0:(id - 30), e.g. id 104 gives 0:74; the source is written as given,
    // without /dev/ and without escapes.
    AppendText(m_folder / "mountinfo", std::to_string(id) + " 27 0:" + std::to_string(id - 30) +
                                           " / " + Escaped(mountPoint) +
                                           " rw,nosuid,nodev,relatime - " + type + " " + source +
                                           " rw,user_id=1000,group_id=1000\n");
}

void cFakeSystem::AddSwap(const std::string& device) {
    AppendText(m_folder / "swaps", "/dev/" + device + "\tpartition\t1048572\t0\t-2\n");
}

void cFakeSystem::RemoveDeviceNode(const std::string& name) {
    // Sysfs and mountinfo stay as they were, so the device keeps its number but has no node in
    // dev.
    fs::remove(m_folder / "dev" / name);
}

void cFakeSystem::ReplaceDeviceNodeWithFolder(const std::string& name) {
    // The file must go first, since create_directory does not replace it.
    fs::remove(m_folder / "dev" / name);
    fs::create_directory(m_folder / "dev" / name);
}
