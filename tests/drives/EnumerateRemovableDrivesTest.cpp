/*
 * Checks EnumerateRemovableDrives on made-up machines built with cFakeSystem. Each scenario starts
 * from the same fixed system disk, then adds its own disks, mounts, swap, loop, device-mapper or
 * btrfs setup. The resulting list must equal the expected records exactly, in root-path order. The
 * file also checks DriveItemText and the kernel-style numbering of sd names in DiskNumberFromName.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "drives/DiskIdentity.h"
#include "drives/DriveItemText.h"
#include "drives/EnumerateRemovableDrives.h"
#include "tests/drives/FakeSystem.h"

// Lets gtest print a mismatched record as its five fields, in the order of the brace initializers
// below.
void PrintTo(const CRemovableDrive& d, std::ostream* out) {
    *out << "{" << d.diskNumber << ", \"" << d.rootPath << "\", \"" << d.vendorId << "\", \""
         << d.productId << "\", " << d.size << "}";
}

namespace {

using Disk = cFakeSystem::sDisk;
using Bus = cFakeSystem::enBus;

// 15728640 sectors of 512 bytes are 8053063680 bytes, which the item text shows as "7.5 GB".
constexpr uint64_t kStickSectors = 15728640;  // 7.5 GiB
// Expected sizes are the mounted partition's sectors times 512, not the disk's sectors.
constexpr int64_t kSector = 512;

// Every machine has its own system disk: a fixed SATA disk with / on it.
void AddSystemDisk(cFakeSystem& sys) {
    // A fixed SATA disk, so it is never listed; as sda it takes number 0, so sdb is disk 1 and sdc
    // is disk 2 below.
    sys.AddDisk({.name = "sda",
                 .bus = Bus::kSata,
                 .removable = false,
                 .vendor = "ATA     ",
                 .model = "Samsung SSD 870 ",
                 .sectors = 1000215216,
                 .partitions = {1048576, 999166000}});
    sys.Mount("sda1", "/boot/efi");
    sys.Mount("sda2", "/");
}

struct sScenario {
    const char* what;
    std::function<void(cFakeSystem&)> build;
    std::vector<CRemovableDrive> expected;
};

const sScenario kScenarios[] = {
    {"USB stick with one partition, mount point with a blank",
     [](cFakeSystem& sys) {
         // The disk has 2048 more sectors than its partition, and the expected size uses only the
         // partition's.
         sys.AddDisk(
             {.name = "sdb", .sectors = kStickSectors + 2048, .partitions = {kStickSectors}});
         sys.Mount("sdb1", "/media/user/MY STICK");
     },
     {{1, "/media/user/MY STICK/", "Generic ", "Flash Disk      ", kStickSectors* kSector}}},

    {"USB stick with two partitions: one record each, same disk",
     [](cFakeSystem& sys) {
         // Two partitions give two records with the same disk number 2, BOOT before DATA despite
         // the mount order.
         sys.AddDisk({.name = "sdc",
                      .vendor = "SanDisk ",
                      .model = "Cruzer Blade    ",
                      .sectors = 4000000,
                      .partitions = {2000000, 1000000}});
         sys.Mount("sdc2", "/media/user/DATA");
         sys.Mount("sdc1", "/media/user/BOOT");
     },
     {{2, "/media/user/BOOT/", "SanDisk ", "Cruzer Blade    ", 2000000 * kSector},
      {2, "/media/user/DATA/", "SanDisk ", "Cruzer Blade    ", 1000000 * kSector}}},

    {"card reader without a card (no medium) is passed over",
     [](cFakeSystem& sys) {
         // Zero sectors means no medium, so the disk is passed over even though something is
         // mounted from it.
         sys.AddDisk({.name = "sdb",
                      .vendor = "Generic-",
                      .model = "SD/MMC          ",
                      .sectors = 0,
                      .partitions = {}});
         sys.Mount("sdb", "/media/user/CARD");
     },
     {}},

    {"fixed SATA disk is not listed",
     [](cFakeSystem& sys) {
         sys.AddDisk({.name = "sdb",
                      .bus = Bus::kSata,
                      .removable = false,
                      .sectors = 2000000,
                      .partitions = {1999000}});
         sys.Mount("sdb1", "/data");
     },
     {}},

    {"USB hard disk that reports itself fixed is listed",
     [](cFakeSystem& sys) {
         // The bus is left at its default USB with removable false, and the disk is still listed;
         // the SATA case above is not.
         sys.AddDisk({.name = "sdb",
                      .removable = false,
                      .vendor = "WD      ",
                      .model = "Elements 2621   ",
                      .sectors = 2000000,
                      .partitions = {1999000}});
         sys.Mount("sdb1", "/media/user/Elements");
     },
     {{1, "/media/user/Elements/", "WD      ", "Elements 2621   ", 1999000 * kSector}}},

    {"removable disk that holds / is never listed, none of its partitions",
     [](cFakeSystem& sys) {
         // Because sdb1 holds /, its other partition's mount at SPARE is dropped as well.
         sys.AddDisk({.name = "sdb", .sectors = 4000000, .partitions = {2000000, 1000000}});
         sys.Mount("sdb1", "/");
         sys.Mount("sdb2", "/media/user/SPARE");
     },
     {}},

    {"removable disk that holds /boot, /usr or swap is never listed",
     [](cFakeSystem& sys) {
         // One disk each for /boot, /usr and swap; each of these excludes its whole disk.
         sys.AddDisk({.name = "sdb", .sectors = 4000000, .partitions = {1000000, 1000000}});
         sys.AddDisk({.name = "sdc", .sectors = 4000000, .partitions = {1000000, 1000000}});
         sys.AddDisk({.name = "sdd", .sectors = 4000000, .partitions = {1000000, 1000000}});
         sys.Mount("sdb1", "/boot");
         sys.Mount("sdb2", "/media/b");
         sys.Mount("sdc1", "/usr");
         sys.Mount("sdc2", "/media/c");
         sys.AddSwap("sdd1");
         sys.Mount("sdd2", "/media/d");
     },
     {}},

    {"removable disk under the root's device-mapper volume is never listed",
     [](cFakeSystem& sys) {
         // dm-0 is built on sdb2 and mounted at /, so sdb is excluded, along with its ESP
         // partition.
         sys.AddDisk({.name = "sdb", .sectors = 4000000, .partitions = {1000000, 1000000}});
         sys.AddMappedDevice("dm-0", {"sdb2"});
         sys.Mount("dm-0", "/");
         sys.Mount("sdb1", "/media/user/ESP");
     },
     {}},

    {"stick a live system runs from (its image behind a loop device) is never listed",
     [](cFakeSystem& sys) {
         // loop0's backing file lies under sdb1's mount point, so sdb carries the running system;
         // loop1's file lies on the system disk, so sdc stays listed as disk 2.
         sys.AddDisk({.name = "sdb", .sectors = 4000000, .partitions = {2000000, 1000000}});
         sys.AddDisk({.name = "sdc", .sectors = 2000000, .partitions = {1999000}});
         sys.Mount("sdb1", "/run/live/medium");
         sys.Mount("sdb2", "/media/user/PERSIST");
         sys.AddLoopDevice("loop0", "/run/live/medium/live/filesystem.squashfs");
         sys.Mount("loop0", "/run/live/rootfs/filesystem.squashfs");
         // An image on the system disk behind a loop device leaves other sticks alone.
         sys.AddLoopDevice("loop1", "/home/user/disk image.iso");
         sys.Mount("loop1", "/mnt/iso");
         sys.Mount("sdc1", "/media/user/live");
     },
     {{2, "/media/user/live/", "Generic ", "Flash Disk      ", 1999000 * kSector}}},

    {"empty and missing vendor and product texts give empty fields",
     [](cFakeSystem& sys) {
         // An empty vendor text and a missing model both give empty fields.
         sys.AddDisk({.name = "sdb",
                      .vendor = "",
                      .model = nullptr,
                      .sectors = 2048000,
                      .partitions = {2046000}});
         sys.Mount("sdb1", "/media/user/NONAME");
     },
     {{1, "/media/user/NONAME/", "", "", 2046000 * kSector}}},

    {"vendor text in Latin-1 is shown as the same letters",
     [](cFakeSystem& sys) {
         // The single byte 0xE4 is expected back as code point U+00E4 in UTF-8, with the trailing
         // blanks kept.
         sys.AddDisk({.name = "sdb",
                      .vendor = "Ger\xe4t  ",
                      .model = "Stick",
                      .sectors = 2000000,
                      .partitions = {1999000}});
         sys.Mount("sdb1", "/media/s");
     },
     {{1, "/media/s/", "Ger\u00e4t  ", "Stick", 1999000 * kSector}}},

    {"a btrfs, which names its own device number, is found by its source once sysfs confirms it",
     [](cFakeSystem& sys) {
         // The mount reports device 0:47 instead of the partition's own number; sdb1 is accepted
         // as its source only because AddBtrfs registers it under that btrfs.
         sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
         sys.AddBtrfs({"sdb1"});
         sys.MountWithDeviceNumber("sdb1", "/media/btrfs", 0, 47);
     },
     {{1, "/media/btrfs/", "Generic ", "Flash Disk      ", 1999000 * kSector}}},

    {"a btrfs source that sysfs does not confirm, or a btrfs spanning two disks, is not listed",
     [](cFakeSystem& sys) {
         // sdb1 is mounted with 0:47 but has no btrfs registration, and the btrfs on sdc1 also
         // spans sdd1, so nothing is listed.
         sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
         sys.AddDisk({.name = "sdc", .sectors = 2000000, .partitions = {1999000}});
         sys.AddDisk({.name = "sdd", .sectors = 2000000, .partitions = {1999000}});
         sys.MountWithDeviceNumber("sdb1", "/media/unconfirmed", 0, 47);
         sys.AddBtrfs({"sdc1", "sdd1"});
         sys.MountWithDeviceNumber("sdc1", "/media/spanning", 0, 48);
     },
     {}},

    {"a FUSE file system that calls itself a stick's partition is not that stick",
     [](cFakeSystem& sys) {
         // A FUSE source naming /dev/sdb1, as "fuse" or as "fuseblk", does not count as sdb.
         sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
         sys.MountFuse("/dev/sdb1", "/home/user/fake");
         sys.MountFuse("/dev/sdb1", "/home/user/fakeblk", "fuseblk");
     },
     {}},

    {"a stick mount covered by another mount at the same folder is out of reach",
     [](cFakeSystem& sys) {
         // The later FUSE mount at the same folder hides the stick's mount.
         sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
         sys.Mount("sdb1", "/media/user/STICK");
         sys.MountFuse("sshfs#host:", "/media/user/STICK");
     },
     {}},

    {"two sticks come in ascending root-path order whatever the mount order",
     [](cFakeSystem& sys) {
         // The expected order is ALPHA (sdc, disk 2) before ZETA (sdb, disk 1): records are sorted
         // by root path, not by disk number.
         sys.AddDisk({.name = "sdb",
                      .vendor = "Kingston",
                      .model = "DataTraveler 3.0",
                      .sectors = 2000000,
                      .partitions = {1999000}});
         sys.AddDisk({.name = "sdc", .sectors = 4000000, .partitions = {3999000}});
         sys.Mount("sdb1", "/media/user/ZETA");
         sys.Mount("sdc1", "/media/user/ALPHA");
     },
     {{2, "/media/user/ALPHA/", "Generic ", "Flash Disk      ", 3999000 * kSector},
      {1, "/media/user/ZETA/", "Kingston", "DataTraveler 3.0", 1999000 * kSector}}},

    {"a device node the user may not open does not matter: sysfs tells medium and size",
     [](cFakeSystem& sys) {
         // sdb1's node is missing and sdc1's is a folder, yet both are listed, since medium and
         // size come from sysfs.
         sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
         sys.AddDisk({.name = "sdc", .sectors = 2000000, .partitions = {1999000}});
         sys.Mount("sdb1", "/media/b");
         sys.Mount("sdc1", "/media/c");
         sys.RemoveDeviceNode("sdb1");
         sys.ReplaceDeviceNodeWithFolder("sdc1");
     },
     {{1, "/media/b/", "Generic ", "Flash Disk      ", 1999000 * kSector},
      {2, "/media/c/", "Generic ", "Flash Disk      ", 1999000 * kSector}}},

    {"bind mount of a folder on a stick is not the stick's root, and a stick mounted at "
     "another place as well is not offered: the helpers would refuse to format it",
     [](cFakeSystem& sys) {
         // sdb1 is mounted once from its subfolder /photos and once at its root, and sdc1 is
         // mounted twice; neither disk is listed.
         sys.AddDisk({.name = "sdb", .sectors = 2000000, .partitions = {1999000}});
         sys.AddDisk({.name = "sdc", .sectors = 2000000, .partitions = {1999000}});
         sys.Mount("sdb1", "/srv/share", "/photos");
         sys.Mount("sdb1", "/media/user/STICK");
         sys.Mount("sdc1", "/media/user/OTHER");
         sys.Mount("sdc1", "/mnt/other");
     },
     {}},

    {"stick without a partition table (file system on the whole disk)",
     [](cFakeSystem& sys) {
         // With no partition table the file system covers the whole disk, so the size is the
         // disk's 1000000 sectors.
         sys.AddDisk({.name = "sdb", .sectors = 1000000, .partitions = {}});
         sys.Mount("sdb", "/media/user/FLOPPY");
     },
     {{1, "/media/user/FLOPPY/", "Generic ", "Flash Disk      ", 1000000 * kSector}}},
};

// Each scenario gets a fresh machine; the list starts with one default record, so the test also
// shows that it is emptied first.
TEST(EnumerateRemovableDrives, FindsTheDrivesOfFixtureMachines) {
    for (const sScenario& scenario : kScenarios) {
        cFakeSystem sys;
        AddSystemDisk(sys);
        scenario.build(sys);
        cVector<CRemovableDrive> drives = {CRemovableDrive{}};  // emptied first
        EnumerateRemovableDrives(drives);
        EXPECT_EQ(drives, scenario.expected) << scenario.what;
    }
}

// A missing mount table gives an empty list, not an error, and the two records put in beforehand
// are cleared.
TEST(EnumerateRemovableDrives, NoMountTableGivesAnEmptyList) {
    cFakeSystem sys;
    AddSystemDisk(sys);
    std::filesystem::remove(sys.Folder() / "mountinfo");
    cVector<CRemovableDrive> drives(2);
    EnumerateRemovableDrives(drives);
    EXPECT_TRUE(drives.empty());
}

// The item text is the root path, then "(vendor product)" joined by a blank, then the size with
// the language's unit: 1024 bytes are "1 Ko" in French, and empty vendor and product give "( )".
TEST(DriveItemText, JoinsRootVendorProductAndSize) {
    CRemovableDrive stick{1, "/media/user/STICK/", "Generic ", "Flash Disk      ",
                          int64_t{15728640} * 512};
    EXPECT_EQ(DriveItemText(stick, enUiLanguage::kEnglishUk),
              "/media/user/STICK/ (Generic  Flash Disk      ) (7.5 GB)");
    CRemovableDrive anonymous{2, "/media/x/", "", "", 1024};
    EXPECT_EQ(DriveItemText(anonymous, enUiLanguage::kFrench), "/media/x/ ( ) (1 Ko)");
}

// The letters after "sd" count like spreadsheet columns, starting at 0: z = 25, aa = 26, zz = 26 +
// 676 − 1 = 701, aaa = 702. A name with no letters, upper-case letters, another prefix or a
// partition digit gives -1.
TEST(DiskNumberFromName, CountsSdNamesLikeTheKernel) {
    struct sCase {
        const char* name;
        int32_t number;
    };
    for (sCase c : {sCase{"sda", 0},
                    {"sdb", 1},
                    {"sdz", 25},
                    {"sdaa", 26},
                    {"sdab", 27},
                    {"sdzz", 701},
                    {"sdaaa", 702},
                    {"sd", -1},
                    {"sdA", -1},
                    {"nvme0n1", -1},
                    {"mmcblk0", -1},
                    {"dm-0", -1},
                    {"sdb1", -1}})
        EXPECT_EQ(DiskNumberFromName(c.name), c.number) << c.name;
}

}  // namespace
