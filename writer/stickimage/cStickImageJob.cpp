#include "writer/stickimage/cStickImageJob.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/FileOps.h"
#include "platform/SystemPaths.h"
#include "platform/WriteConfinement.h"
#include "platform/cFd.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/MapWin32Error.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"
#include "writer/job/Trace.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMiB = 1u << 20;
constexpr uint64_t kSector = 512;
// Where partitioning tools start the first partition, and so do we.
constexpr uint64_t kPartitionStart = kMiB;
// FAT32 needs 65525 clusters: with clusters of one sector, 33 MiB and a little.
constexpr uint64_t kSmallestPartition = 34 * kMiB;
// Room for the file system's tables and syslinux's own files beside the job's files.
constexpr uint64_t kFileSystemSlack = 4 * kMiB;
constexpr uint64_t kClusterRounding = 4096;
// The shape mtools is told: 64 heads of 32 sectors, so that a partition of whole MiB is a
// whole number of cylinders, which mtools checks.
constexpr uint32_t kHeads = 64;
constexpr uint32_t kSectorsPerTrack = 32;
constexpr size_t kBootCodeSize = 440;
constexpr uint8_t kFat32Lba = 0x0c;
constexpr int kInterruptedExit = 128 + 2;  // a tool ended by Ctrl-C

// The system's own copy of a tool, from fixed folders only: never a program that a
// folder on PATH puts in its place.
cStringObj ToolPath(const char* name) {
    for (const char* folder : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
        const cStringObj path = cStringObj(folder) + name;
        if (platform::PathExists(path)) return path;
    }
    return "";
}

uint32_t RunTool(const char* name, const cVector<cStringObj>& arguments) {
    const cStringObj program = ToolPath(name);
    if (program.empty()) {
        Trace("cStickImageJob: tool missing", name, kResultNotFound);
        return kResultNotFound;
    }
    if (!Hooks().HookRunProcess) return kResultGeneral;
    uint32_t exitCode = 0xFFFFFFFF;
    const uint32_t r =
        Hooks().HookRunProcess(program, arguments, nullptr, &exitCode, kHookWait | kHookNoWindow);
    Trace("cStickImageJob: ran", name, exitCode);
    if (IsFailure(r)) return r;
    if (exitCode == kInterruptedExit) return kResultCancelled;
    return exitCode == 0 ? kResultOk : kResultGeneral;
}

// Bytes the folder's files take on a FAT file system, clusters rounded up.
bool MeasureFolder(const std::string& folder, uint64_t& bytes) {
    std::error_code error;
    bytes = 0;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error) return false;
        uint64_t size = kClusterRounding;
        if (fs::is_regular_file(status)) {
            size = it->file_size(error);
            if (error) return false;
        }
        bytes += (size + kClusterRounding - 1) / kClusterRounding * kClusterRounding;
    }
    return !error;
}

// A cylinder-head-sector address as a partition entry holds it; past what it can hold,
// the usual mark that only the sector number counts.
std::array<uint8_t, 3> ChsOf(uint64_t lba) {
    const uint64_t cylinder = lba / (kHeads * kSectorsPerTrack);
    if (cylinder > 1023) return {0xfe, 0xff, 0xff};
    const auto head = static_cast<uint8_t>(lba / kSectorsPerTrack % kHeads);
    const auto sector = static_cast<uint8_t>(lba % kSectorsPerTrack + 1);
    return {head, static_cast<uint8_t>(sector | ((cylinder >> 2) & 0xc0)),
            static_cast<uint8_t>(cylinder & 0xff)};
}

// syslinux's boot code for sector 0; tests name a stand-in with QUOVANE_SYSLINUX_MBR.
std::string BootCodeFile() {
    const std::string standIn = platform::TestSetting("QUOVANE_SYSLINUX_MBR");
    return standIn.empty() ? "/usr/lib/syslinux/mbr/mbr.bin" : standIn;
}

// Sector 0: syslinux's boot code, a disk signature, one active FAT32 partition.
bool MasterBootRecord(uint64_t partitionBytes, std::vector<std::byte>& sector) {
    uint32_t error = 0;
    platform::cFd code = platform::OpenFile(BootCodeFile(), platform::enOpenMode::kRead, error);
    sector.assign(kSector, std::byte{0});
    if (!code) return false;
    const size_t read = platform::ReadAt(code, 0, std::span(sector.data(), kBootCodeSize), error);
    if (read == 0 || error != 0) return false;
    auto put = [&sector](size_t at, uint64_t value, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i)
            sector[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xff);
    };
    put(440, static_cast<uint64_t>(std::time(nullptr)), 4);
    const uint64_t first = kPartitionStart / kSector;
    const uint64_t count = partitionBytes / kSector;
    const auto start = ChsOf(first);
    const auto last = ChsOf(first + count - 1);
    sector[446] = std::byte{0x80};
    for (size_t i = 0; i < 3; ++i) sector[447 + i] = static_cast<std::byte>(start[i]);
    sector[450] = std::byte{kFat32Lba};
    for (size_t i = 0; i < 3; ++i) sector[451 + i] = static_cast<std::byte>(last[i]);
    put(454, first, 4);
    put(458, count, 4);
    sector[510] = std::byte{0x55};
    sector[511] = std::byte{0xaa};
    return true;
}

}  // namespace

cStickImageJob::cStickImageJob(std::string diskFile, uint64_t size, bool replace)
    : m_diskFile(std::move(diskFile)), m_size(size), m_replace(replace) {}

cStickImageJob::~cStickImageJob() {
    DiscardPartial();
}

uint32_t cStickImageJob::MakeStagingFolder(std::string& path) {
    // A unique name from a temporary file, which then gives way to the folder.
    std::string unique;
    if (const uint32_t error = platform::MakeTempFile(unique); error != 0)
        return MapWin32Error(error);
    const uint32_t made = platform::MakeDirectory(unique + ".stick");
    platform::DeleteFile(unique, false);
    if (made != 0) return MapWin32Error(made);
    path = unique + ".stick";
    return kResultOk;
}

void cStickImageJob::RemoveStagingFolder(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The staging folder is new and empty; the file system is made with the disk.
uint32_t cStickImageJob::CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy*, const cStringObj&,
                                             int32_t*) {
    return kResultOk;
}

// The staging folder stands in for the stick's root: it is no volume of a disk, and
// the job's writes land beneath it as they would beneath a stick's.
uint32_t cStickImageJob::OpenDriveRoot(const cStringObj& rootPath, uint32_t,
                                       platform::cStickRoot& root) {
    return MapWin32Error(root.OpenFolder(rootPath));
}

// The disk's one partition is made active when the disk is laid out, so the flag is the
// job's from the start, as on a stick whose flag the job set. Taking it back takes back
// the disk file it is in: a job that fails or stops at any later point, even after the
// last tool ran, leaves no half-made file once it returns.
uint32_t cStickImageJob::ActivatePartition(uint32_t) {
    return kResultActivated;
}

uint32_t cStickImageJob::DeactivatePartition(uint32_t) {
    const platform::cConfinementLifted outside;
    DiscardPartial();
    return kResultOk;
}

uint32_t cStickImageJob::CheckFreeSpace(iBrisoltDiskMgr::UIProxy* proxy,
                                        const cStringObj& imageFile, const cStringObj& rootPath) {
    // A disk of a given size that cannot even hold the chosen image fails at once:
    // nobody can make room in a file that does not exist yet.
    if (m_size != 0) {
        uint64_t imageBytes = 0;
        if (platform::FileSize(imageFile, imageBytes) != 0) imageBytes = 0;
        if (m_size < kPartitionStart + kSmallestPartition ||
            m_size - kPartitionStart < imageBytes + imageBytes / 50 + kFileSystemSlack) {
            Trace("cStickImageJob: disk too small for the image", imageFile, kResultDiskFull);
            return kResultDiskFull;
        }
    }
    // The staging folder's file system holds the files until the disk is laid out.
    return cBrisoltDiskMgrImpl::CheckFreeSpace(proxy, imageFile, rootPath);
}

uint32_t cStickImageJob::InstallBootLoader(const cStringObj& rootPath, iBrisoltDiskMgr::UIProxy*) {
    // The disk file lies where the user chose, outside the staging folder.
    const platform::cConfinementLifted outside;
    const std::string folder(rootPath);
    uint64_t content = 0;
    if (!MeasureFolder(folder, content)) return kResultGeneral;
    const uint64_t needed = content + content / 50 + kFileSystemSlack;
    uint64_t diskBytes = m_size;
    uint64_t partitionBytes = 0;
    if (diskBytes != 0) {
        partitionBytes =
            diskBytes > kPartitionStart ? (diskBytes - kPartitionStart) / kMiB * kMiB : 0;
        if (partitionBytes < std::max(needed, kSmallestPartition)) {
            Trace("cStickImageJob: disk too small for the files", m_diskFile, kResultDiskFull);
            return kResultDiskFull;
        }
    } else {
        partitionBytes = std::max((needed + kMiB - 1) / kMiB * kMiB, kSmallestPartition);
        diskBytes = kPartitionStart + partitionBytes;
    }
    const std::string target = fs::path(m_diskFile).parent_path().string();
    uint64_t available = 0;
    if (platform::FreeSpace(target.empty() ? "." : target, available) == 0 &&
        available < content + kFileSystemSlack)
        return kResultDiskFull;

    const uint32_t r = LayOutDisk(folder, diskBytes, partitionBytes);
    if (IsFailure(r)) DiscardPartial();
    return r;
}

uint32_t cStickImageJob::LayOutDisk(const std::string& folder, uint64_t diskBytes,
                                    uint64_t partitionBytes) {
    m_partial = m_diskFile + ".partial";
    uint32_t error = 0;
    {
        platform::cFd disk =
            platform::OpenFile(m_partial, platform::enOpenMode::kCreateExclusive, error);
        if (!disk) {
            m_partial.clear();  // someone else's file: not ours to remove
            return MapWin32Error(error);
        }
        std::vector<std::byte> sector;
        if (!MasterBootRecord(partitionBytes, sector)) return kResultNotFound;
        if (!platform::Truncate(disk, diskBytes, error) ||
            platform::WriteAt(disk, 0, sector, error) != sector.size())
            return MapWin32Error(error);
    }

    // mtools reaches the partition through the file name with its offset.
    const cStringObj partition = m_partial + "@@" + std::to_string(kPartitionStart);
    uint32_t r =
        RunTool("mformat", {"-i", partition, "-F", "-T", std::to_string(partitionBytes / kSector),
                            "-h", std::to_string(kHeads), "-s", std::to_string(kSectorsPerTrack),
                            "-H", std::to_string(kPartitionStart / kSector), "::"});
    if (IsFailure(r)) return r;
    // A stop asked for while a tool ran ends the layout before the next one starts.
    if (StopRequested(m_stopFlag)) return kResultCancelled;

    cVector<cStringObj> copy{"-s", "-D", "o", "-i", partition};
    std::error_code listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, listed))
        copy.push_back(entry.path().string());
    if (listed) return kResultGeneral;
    copy.push_back("::/");
    if (copy.size() > 6) {
        r = RunTool("mcopy", copy);
        if (IsFailure(r)) return r;
        if (StopRequested(m_stopFlag)) return kResultCancelled;
    }

    r = RunTool("syslinux", {"--install", "--offset", std::to_string(kPartitionStart), m_partial});
    if (IsFailure(r)) return r;

    platform::cFd disk = platform::OpenFile(m_partial, platform::enOpenMode::kReadWrite, error);
    if (!disk || !platform::Flush(disk, error)) return MapWin32Error(error);
    return kResultOk;
}

bool cStickImageJob::IsDriveOnDisk(const cStringObj&, uint32_t) {
    return true;
}

// The last stage before success: the finished file takes its name.
uint32_t cStickImageJob::FlushDrive(const cStringObj&) {
    const platform::cConfinementLifted outside;
    if (m_partial.empty()) return kResultGeneral;
    const uint32_t r = MapWin32Error(platform::MoveFile(m_partial, m_diskFile, m_replace));
    if (IsFailure(r)) return r;
    m_partial.clear();
    return kResultOk;
}

void cStickImageJob::HoldFullBar() {}

void cStickImageJob::DiscardPartial() {
    if (m_partial.empty()) return;
    platform::DeleteFile(m_partial, true);
    m_partial.clear();
}
