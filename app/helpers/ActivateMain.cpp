// quovane-activate [--undo] ROOT DISK: marks the partition that holds the stick volume
// mounted at ROOT active in its disk's master boot record, so that the boot code there
// starts it; with --undo takes the mark back (a failed job undoes the flag it set).
// DISK names the disk the caller means, as for quovane-format.
//
// The entry is the one whose first sector is the partition's start as the kernel
// reports it; only its boot indicator byte changes, and the rest of the sector
// (other entries' indicators included) is written back as it was read. A disk
// without a partition table, or whose table has no entry for the partition (a
// GUID table's protective entry, a volume on the whole disk), is left untouched.
//
// Exit codes: 0 the mark was set (or taken back); 4 nothing to change: the entry is as
// asked already, or the disk has no entry for the partition; 1 refused (wrong
// arguments, no stick volume at ROOT, a system disk, another disk); 2 the disk cannot
// be opened; 3 reading or writing its first sector failed.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/helpers/HelperStart.h"
#include "app/helpers/StickVolume.h"
#include "platform/BlockDevice.h"
#include "platform/DiskDevice.h"
#include "platform/Sysfs.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitNotOpened = 2;
constexpr int kExitSectorFailed = 3;
constexpr int kExitUnchanged = 4;
constexpr size_t kFirstEntry = 446;
constexpr size_t kEntrySize = 16;
constexpr std::byte kActive{0x80};
constexpr std::byte kInactive{0x00};

int Fail(int code, const std::string& what) {
    std::fprintf(stderr, "quovane-activate: %s\n", what.c_str());
    return code;
}

bool ReadNumber(const std::string& relPath, uint64_t& value) {
    std::string text;
    if (!platform::ReadSysfsText(relPath, text)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// The partition's first sector in the disk's own logical sectors, which the table
// counts in; sysfs gives it in 512-byte units whatever the disk's sector size.
bool PartitionStart(const sStickVolume& stick, uint64_t& start) {
    uint64_t units = 0;
    if (!ReadNumber(stick.volume.device.sysPath + "/start", units)) return false;
    uint64_t sectorSize = 512;
    if (!ReadNumber(stick.volume.disk.sysPath + "/queue/logical_block_size", sectorSize))
        sectorSize = 512;
    if (sectorSize < 512 || sectorSize % 512 != 0 || units % (sectorSize / 512) != 0) return false;
    start = units / (sectorSize / 512);
    return true;
}

uint32_t Le32(const platform::Sector& sector, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= std::to_integer<uint32_t>(sector[at + i]) << (8 * i);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    StartHelper();
    const bool undo = argc == 4 && std::string(argv[1]) == "--undo";
    platform::sDeviceId disk;
    if (argc != (undo ? 4 : 3) || !platform::ParseDeviceId(argv[argc - 1], disk))
        return Fail(kExitRefused, "usage: quovane-activate [--undo] ROOT MAJOR:MINOR[:DISKSEQ]");
    const std::string root = argv[argc - 2];

    sStickVolume stick;
    if (const sStickLookup found = FindStickVolume(root, disk, stick); !found.found)
        return Fail(kExitRefused, root + ": " + found.Text());
    // A volume on the whole disk starts with its own boot sector, which has no table.
    if (!stick.IsPartition()) return kExitUnchanged;
    uint64_t start = 0;
    if (!PartitionStart(stick, start))
        return Fail(kExitRefused, stick.deviceNode + ": its start cannot be read");

    uint32_t error = 0;
    const platform::cFd device =
        platform::OpenBlockDevice(stick.diskNode, stick.volume.DiskId(), true, error);
    if (!device) return Fail(kExitNotOpened, stick.diskNode + ": cannot be opened");
    platform::Sector sector{};
    if (!platform::ReadSector(device, 0, sector, error))
        return Fail(kExitSectorFailed, stick.diskNode + ": sector 0 cannot be read");
    // Without the signature the sector holds no table, and the bytes where an entry
    // would be are boot code or a file system's own.
    if (sector[510] != std::byte{0x55} || sector[511] != std::byte{0xAA}) return kExitUnchanged;

    size_t entry = 0;
    for (size_t i = 0; i < 4 && entry == 0; ++i) {
        const size_t at = kFirstEntry + i * kEntrySize;
        if (sector[at + 4] != std::byte{0} && Le32(sector, at + 8) == start) entry = at;
    }
    const std::byte wanted = undo ? kInactive : kActive;
    if (entry == 0 || sector[entry] == wanted) return kExitUnchanged;

    sector[entry] = wanted;
    if (!platform::WriteSector(device, 0, sector, error) || !platform::Flush(device, error))
        return Fail(kExitSectorFailed, stick.diskNode + ": sector 0 cannot be written");
    platform::Sector check{};
    if (!platform::ReadSector(device, 0, check, error) || check[entry] != wanted)
        return Fail(kExitSectorFailed, stick.diskNode + ": the mark did not take");
    return 0;
}
