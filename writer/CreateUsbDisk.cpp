#include <chrono>
#include <thread>

#include "platform/FileOps.h"
#include "platform/VolumeIsOnDisk.h"
#include "writer/Hooks.h"
#include "writer/MapWin32Error.h"
#include "writer/ResultCodes.h"
#include "writer/StopFlag.h"
#include "writer/Trace.h"
#include "writer/cBrisoltDiskMgrImpl.h"

namespace {
// Progress the job reports itself; the stages report inside their own slices.
constexpr int32_t kProgressPrepared = 3;
constexpr int32_t kProgressDone = 100;
constexpr uint32_t kTempCopyStart = 5;
constexpr uint32_t kTempCopyEnd = 7;
constexpr uint32_t kLastDiskNumber = 99;
}  // namespace

uint32_t cBrisoltDiskMgrImpl::CreateUsbDisk(const cStringObj& imageFile,
                                            const cStringObj& targetRoot, uint32_t diskNumber,
                                            iBrisoltDiskMgr::UIProxy* proxy, int32_t* detailCode,
                                            uint8_t* cancelFlag) {
    sJobTrail trail;
    uint32_t r = kResultGeneral;
    try {
        r = RunStages(imageFile, targetRoot, diskNumber, proxy, detailCode, cancelFlag, trail);
    } catch (...) {
        // A throw inside a stage (memory running out, a library's own failure) must not
        // end the thread that runs the job without a roll-back: it is a failure like
        // any other.
        Trace("CreateUsbDisk: a stage threw");
        r = kResultGeneral;
    }
    if (!IsFailure(r)) return kResultOk;
    Trace("CreateUsbDisk failed", r);
    TakeBack(targetRoot, diskNumber, trail);
    return r;
}

uint32_t cBrisoltDiskMgrImpl::RunStages(const cStringObj& imageFile, const cStringObj& targetRoot,
                                        uint32_t diskNumber, iBrisoltDiskMgr::UIProxy* proxy,
                                        int32_t* detailCode, uint8_t* cancelFlag,
                                        sJobTrail& trail) {
    if (StopRequested(cancelFlag)) return kResultCancelled;
    uint32_t r = CheckAndFormatDrive(proxy, targetRoot, detailCode);
    Trace("CheckAndFormatDrive", r);
    if (IsFailure(r)) return r;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (diskNumber > kLastDiskNumber) return kResultInvalidArgument;
    // The boot sector is written only to the disk that holds the stick's file system
    // now: a stick pulled since the list was made may have left its disk name to
    // another disk. Such a disk is passed over like one that cannot be opened.
    if (IsDriveOnDisk(targetRoot, diskNumber)) {
        r = ActivatePartition(diskNumber);
    } else {
        Trace("ActivatePartition: drive not on disk", targetRoot, diskNumber);
        r = kResultOk;
    }
    Trace("ActivatePartition", r);
    if (IsFailure(r)) return r;
    trail.activated = r == kResultActivated;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (proxy) proxy->OnProgress(kProgressPrepared);
    r = CheckFreeSpace(proxy, imageFile, targetRoot);
    Trace("CheckFreeSpace", r);
    if (IsFailure(r)) return r;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (!Hooks().HookTempFile) return kResultGeneral;
    r = Hooks().HookTempFile(trail.tempImage);
    if (IsFailure(r)) return r;

    ProgressRange range{proxy, 0, kTempCopyStart, cancelFlag};
    r = CopyWithProgress(kTempCopyEnd, range, imageFile, trail.tempImage, true);
    Trace("CopyWithProgress", trail.tempImage, r);
    if (IsFailure(r)) return r;

    r = ProcessUsbIso(trail.tempImage, targetRoot, proxy, trail.createdItems, cancelFlag);
    Trace("ProcessUsbIso", r);
    if (IsFailure(r)) return r;

    r = CopyImageToDrive(cancelFlag, trail.createdItems, imageFile, trail.tempImage, targetRoot,
                         proxy);
    Trace("CopyImageToDrive", r);
    if (IsFailure(r)) return r;

    r = RenameLiveMarker(targetRoot, proxy, trail.createdItems);
    Trace("RenameLiveMarker", r);
    if (IsFailure(r)) return r;

    r = InstallBootLoader(targetRoot, proxy);
    Trace("InstallBootLoader", r);
    if (IsFailure(r)) return r;
    if (StopRequested(cancelFlag)) return kResultCancelled;

    // Success is reported only once the stick's file system holds everything written,
    // so that the user may pull the stick when told it is done.
    r = FlushDrive(targetRoot);
    Trace("FlushDrive", r);
    if (IsFailure(r)) return r;
    // A stick unmounted during the job leaves its root as a plain folder on another
    // disk, where the rest of the files landed and flushed without complaint: the
    // job has then not written the stick, and rolls back what is in that folder.
    if (!IsDriveOnDisk(targetRoot, diskNumber)) {
        Trace("CreateUsbDisk: drive no longer mounted from its disk", targetRoot, diskNumber);
        return kResultNotReady;
    }

    if (proxy) {
        proxy->OnProgress(kProgressDone);
        HoldFullBar();
    }
    if (Hooks().HookDeleteFile) Hooks().HookDeleteFile(trail.tempImage, 0);
    return kResultOk;
}

void cBrisoltDiskMgrImpl::TakeBack(const cStringObj& targetRoot, uint32_t diskNumber,
                                   const sJobTrail& trail) {
    try {
        if (Hooks().HookDeleteFile) RollBack(trail.tempImage, trail.createdItems);
    } catch (...) {
        Trace("RollBack: a hook threw");
    }
    if (!trail.activated) return;
    // Only while the drive is still on that disk: a disk name that another disk took
    // since is never written.
    if (IsDriveOnDisk(targetRoot, diskNumber))
        Trace("DeactivatePartition", DeactivatePartition(diskNumber));
    else
        Trace("DeactivatePartition: drive not on disk", targetRoot, diskNumber);
}

void cBrisoltDiskMgrImpl::RollBack(const cStringObj& tempImage, const CreatedItems& createdItems) {
    const sHookTable& hooks = Hooks();
    if (!hooks.HookRemoveDir || !hooks.HookDeleteFile) return;
    // Newest first: every file is gone before the folder it was written into has its
    // turn, so each folder the job made is empty again when it is removed. Folders and
    // files that were there before the job are not listed and stay.
    for (auto it = createdItems.rbegin(); it != createdItems.rend(); ++it) {
        switch (it->second) {
            case actExtractFile:
            case actCopyFromProduct:
                hooks.HookDeleteFile(it->first, 0);
                break;
            case actExtractDir:
                hooks.HookRemoveDir(it->first);
                break;
            default:
                break;
        }
    }
    if (!tempImage.empty()) hooks.HookDeleteFile(tempImage, 0);
}

bool cBrisoltDiskMgrImpl::IsDriveOnDisk(const cStringObj& rootPath, uint32_t diskNumber) {
    return platform::VolumeIsOnDisk(rootPath, diskNumber);
}

uint32_t cBrisoltDiskMgrImpl::FlushDrive(const cStringObj& rootPath) {
    return MapWin32Error(platform::SyncFileSystem(rootPath));
}

void cBrisoltDiskMgrImpl::HoldFullBar() {
    // Leaves the full bar on screen for a moment before the result message.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}
