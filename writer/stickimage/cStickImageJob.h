#pragma once
#include <cstdint>
#include <string>

#include "writer/job/cBrisoltDiskMgrImpl.h"

// The write job into a fresh disk image file instead of a stick, for a virtual machine
// or for dd. The job runs as it does for a stick, with a folder in the temporary
// directory standing in for the stick's root. Its boot-loader stage then lays the file
// out as a stick is laid out: a master boot record with syslinux's boot code and one
// active FAT32 partition from 1 MiB, which receives the folder's files and syslinux.
// mtools and the syslinux installer do that on the file itself: no root rights, no
// loop device, no mount. The file appears under its name only when the job succeeded;
// a job that fails or stops leaves no file behind.
class cStickImageJob : public cBrisoltDiskMgrImpl {
public:
    // The disk number the job is given: the file is the only disk it writes.
    static constexpr uint32_t kDiskNumber = 0;

    // diskFile: the file to make, an absolute path; size: its size in bytes, 0 for as
    // much as the job's files need; replace: an existing file of that name may be
    // replaced (otherwise the job fails with kResultExists).
    cStickImageJob(std::string diskFile, uint64_t size, bool replace);
    ~cStickImageJob() override;
    cStickImageJob(const cStickImageJob&) = delete;
    cStickImageJob& operator=(const cStickImageJob&) = delete;

    // A new empty folder in the temporary directory for the job's files, and its removal
    // with whatever it holds.
    static uint32_t MakeStagingFolder(std::string& path);
    static void RemoveStagingFolder(const std::string& path);

protected:
    uint32_t CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy* proxy, const cStringObj& rootPath,
                                 int32_t* detailCode) override;
    uint32_t OpenDriveRoot(const cStringObj& rootPath, uint32_t diskNumber,
                           platform::cStickRoot& root) override;
    uint32_t ActivatePartition(uint32_t diskNumber) override;
    uint32_t CheckFreeSpace(iBrisoltDiskMgr::UIProxy* proxy, const cStringObj& imageFile,
                            const cStringObj& rootPath) override;
    uint32_t InstallBootLoader(const cStringObj& rootPath,
                               iBrisoltDiskMgr::UIProxy* proxy) override;
    bool IsDriveOnDisk(const cStringObj& rootPath, uint32_t diskNumber) override;
    uint32_t FlushDrive(const cStringObj& rootPath) override;
    uint32_t DeactivatePartition(uint32_t diskNumber) override;
    void HoldFullBar() override;

private:
    uint32_t LayOutDisk(const std::string& folder, uint64_t diskBytes, uint64_t partitionBytes);
    void DiscardPartial();

    std::string m_diskFile;
    uint64_t m_size = 0;
    bool m_replace = false;
    std::string m_partial;  // the file being laid out, until it takes its name
};
