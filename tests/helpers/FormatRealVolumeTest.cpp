// quovane-format over a real disk: a disk file with a partition table, attached to a
// loop device, its partition mounted at the stick's folder. The made-up tables call the
// loop disk a USB stick; the helper unmounts the real volume, the real mkfs.fat formats
// the real partition, and the helper mounts the result back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/helpers/HelperFixture.h"
#include "tests/platform/LoopDisk.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/support/ToolProcess.h"

namespace {

constexpr uint64_t kDiskBytes = 56u << 20;
constexpr uint64_t kPartitionStart = 1u << 20;
constexpr uint64_t kPartitionBytes = 48u << 20;

// The device number of the file system at path ("MAJ:MIN"), empty when it cannot be read.
std::string FolderDevice(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "";
    return std::to_string(::major(info.st_dev)) + ":" + std::to_string(::minor(info.st_dev));
}

std::string Probe(const std::string& node, const std::string& tag) {
    std::string value;
    toolprocess::Capture({"blkid", "--probe", "--output", "value", "--match-tag", tag, node},
                         value);
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// A mount point that the test leaves empty however it ends: every mount stacked on
// it (the volume, the helper's volume mounted back, a lock) comes off.
class cMountPoint {
public:
    explicit cMountPoint(std::string path) : m_path(std::move(path)) {
        std::filesystem::create_directories(m_path);
    }
    ~cMountPoint() {
        for (int i = 0; i < 4 && IsMountPoint(); ++i) (void)toolprocess::Run({"umount", m_path});
    }
    cMountPoint(const cMountPoint&) = delete;
    cMountPoint& operator=(const cMountPoint&) = delete;

    const std::string& Path() const { return m_path; }
    bool IsMountPoint() const { return toolprocess::Run({"mountpoint", "-q", m_path}) == 0; }

private:
    std::string m_path;
};

class FormatRealVolume : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
        ASSERT_TRUE(MakeDisk());
        loop.emplace(diskFile);
        ASSERT_TRUE(loop->Attached()) << "no loop device with its partition";
        partition = loop->PartitionNode(1);
        ASSERT_EQ(toolprocess::Run({"mkfs.ext2", "-q", "-F", partition}), 0);
        ASSERT_EQ(toolprocess::Run({"mount", "-t", "ext2", partition, root.Path()}), 0);
        WriteText(root.Path() + "/kept", "the stick's old file");
        outside = OutsideThePartition();

        // The made-up machine: the loop disk is the USB stick sdb, its partition sdb1,
        // with their real numbers and sequence number, and nodes that are the real
        // devices.
        system.AddDevice("sdb", 1);
        system.mounts.SetNumber("sdb", cLoopDisk::DeviceNumber(loop->DiskNode()));
        system.mounts.Mount(root.Path(), system.AddDevice("sdb", 1), "ext2", "/dev/sdb1");
        ASSERT_EQ(system.AddDevice("sdb", 1), cLoopDisk::DeviceNumber(partition));
        const std::string name = std::filesystem::path(loop->DiskNode()).filename();
        const std::string sequence = ReadText("/sys/class/block/" + name + "/diskseq");
        system.SetDiskSequence("sdb", static_cast<unsigned>(std::stoul(sequence)));
        ASSERT_TRUE(MakeNode("dev/sdb", loop->DiskNode()));
        ASSERT_TRUE(MakeNode("dev/sdb1", partition));
    }

    // A disk file of patterned bytes with a partition table, one FAT32 partition
    // from 1 MiB on, and room after it.
    bool MakeDisk() {
        WriteText(diskFile, PatternBytes(kDiskBytes));
        const std::string table = system.dir / "table";
        WriteText(table, "label: dos\nstart=" + std::to_string(kPartitionStart / 512) +
                             ", size=" + std::to_string(kPartitionBytes / 512) + ", type=c\n");
        return toolprocess::RunTool(toolprocess::Resolved({"sfdisk", "-q", diskFile}), table) == 0;
    }

    // A node in the made-up device folder that is the real device.
    bool MakeNode(const std::string& name, const std::string& realNode) {
        struct stat info {};
        return ::stat(realNode.c_str(), &info) == 0 &&
               ::mknod((system.dir / name).c_str(), S_IFBLK | 0600, info.st_rdev) == 0;
    }

    // Every byte of the disk outside the partition: the partition table, the boot
    // code, the gap before the partition and the space after it.
    std::string OutsideThePartition() {
        ::sync();
        const std::string disk = ReadText(diskFile);
        if (disk.size() != kDiskBytes) return "";
        return disk.substr(0, kPartitionStart) + disk.substr(kPartitionStart + kPartitionBytes);
    }

    cHelperSystem system;
    const std::string diskFile = system.dir / "disk.img";
    std::optional<cLoopDisk> loop;
    cMountPoint root{system.dir / "stick"};
    std::string partition;
    std::string outside;
};

TEST_F(FormatRealVolume, FormatsThePartitionAndMountsItBack) {
    const int exitCode =
        cHelperSystem::RunHelper("quovane-format", {root.Path(), system.DiskArgument("sdb")});

    EXPECT_EQ(Probe(partition, "TYPE"), "vfat");
    EXPECT_EQ(Probe(partition, "VERSION"), "FAT32");
    std::string check;
    EXPECT_EQ(toolprocess::Capture({"fsck.fat", "-n", partition}, check, true), 0) << check;
    EXPECT_EQ(OutsideThePartition(), outside) << "a byte outside the partition changed";

    if (exitCode == 0) {
        EXPECT_EQ(FolderDevice(root.Path()), cLoopDisk::DeviceNumber(partition));
        EXPECT_FALSE(std::filesystem::exists(root.Path() + "/kept"));
        return;
    }
    // A kernel without vfat cannot mount the new volume: the helper must then say so
    // and leave the folder locked, and only then.
    EXPECT_EQ(exitCode, 5);
    cMountPoint probe{system.dir / "probe"};
    EXPECT_NE(toolprocess::Run({"mount", "-t", "vfat", partition, probe.Path()}), 0)
        << "vfat mounts here, but the helper did not mount the volume back";
    EXPECT_NE(FolderDevice(root.Path()), cLoopDisk::DeviceNumber(partition));
    EXPECT_TRUE(root.IsMountPoint());
    EXPECT_NE(::access(root.Path().c_str(), W_OK), 0) << "the folder takes writes";
}

TEST_F(FormatRealVolume, AnotherDiskNamedFormatsNothing) {
    system.AddDevice("sdc", 1);
    const std::string disk = system.DiskArgument("sdb");
    const std::string sequence = disk.substr(disk.rfind(':') + 1);
    struct sCase {
        const char* what;
        std::string argument;
    };
    const sCase cases[] = {
        {"another disk's number", system.DiskArgument("sdc")},
        {"the disk's number with another sequence number",
         cLoopDisk::DeviceNumber(loop->DiskNode()) + ":" +
             std::to_string(std::stoul(sequence) + 1)},
        {"the partition's number", cLoopDisk::DeviceNumber(partition) + ":" + sequence},
    };
    for (const sCase& c : cases) {
        EXPECT_EQ(cHelperSystem::RunHelper("quovane-format", {root.Path(), c.argument}), 1)
            << c.what;
        EXPECT_EQ(Probe(partition, "TYPE"), "ext2") << c.what;
        EXPECT_EQ(FolderDevice(root.Path()), cLoopDisk::DeviceNumber(partition)) << c.what;
        EXPECT_EQ(ReadText(root.Path() + "/kept"), "the stick's old file") << c.what;
    }
    EXPECT_EQ(OutsideThePartition(), outside) << "a byte outside the partition changed";
}

}  // namespace
