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
    if (StopRequested(cancelFlag)) return kResultCancelled;
    uint32_t r = CheckAndFormatDrive(proxy, targetRoot, detailCode);
    Trace("CheckAndFormatDrive", r);
    if (IsFailure(r)) return r;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (diskNumber > kLastDiskNumber) return kResultInvalidArgument;
    // The boot sector is written only to the disk that holds the stick's file system
    // now: a stick pulled since the list was made may have left its disk name to
    // another disk. Such a disk is passed over like one that cannot be opened.
    if (platform::VolumeIsOnDisk(targetRoot, diskNumber)) {
        r = ActivatePartition(diskNumber);
    } else {
        Trace("ActivatePartition: drive not on disk", targetRoot, diskNumber);
        r = kResultOk;
    }
    Trace("ActivatePartition", r);
    if (IsFailure(r)) return r;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (proxy) proxy->OnProgress(kProgressPrepared);
    r = CheckFreeSpace(proxy, imageFile, targetRoot);
    Trace("CheckFreeSpace", r);
    if (IsFailure(r)) return r;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (!Hooks().HookTempFile) return kResultGeneral;
    cStringObj tempImage;
    r = Hooks().HookTempFile(tempImage);
    if (IsFailure(r)) return r;

    // From here on a failure rolls back.
    ProgressRange range{proxy, 0, kTempCopyStart, cancelFlag};
    r = CopyWithProgress(kTempCopyEnd, range, imageFile, tempImage, true);
    Trace("CopyWithProgress", tempImage, r);

    CreatedItems createdItems;
    if (!IsFailure(r)) {
        r = ProcessUsbIso(tempImage, targetRoot, proxy, createdItems, cancelFlag);
        Trace("ProcessUsbIso", r);
    }
    if (!IsFailure(r)) {
        r = CopyImageToDrive(cancelFlag, createdItems, imageFile, tempImage, targetRoot, proxy);
        Trace("CopyImageToDrive", r);
    }
    if (!IsFailure(r)) {
        r = RenameLiveMarker(targetRoot, proxy, createdItems);
        Trace("RenameLiveMarker", r);
    }
    if (!IsFailure(r)) {
        r = InstallBootLoader(targetRoot, proxy);
        Trace("InstallBootLoader", r);
    }
    if (!IsFailure(r) && StopRequested(cancelFlag)) r = kResultCancelled;
    // Success is reported only once the stick's file system holds everything written,
    // so that the user may pull the stick when told it is done.
    if (!IsFailure(r)) {
        r = MapWin32Error(platform::SyncFileSystem(targetRoot));
        Trace("SyncFileSystem", r);
    }
    // A stick unmounted during the job leaves its root as a plain folder on another
    // disk, where the rest of the files landed and flushed without complaint: the
    // job has then not written the stick, and rolls back what is in that folder.
    if (!IsFailure(r) && !platform::VolumeIsOnDisk(targetRoot, diskNumber)) {
        r = kResultNotReady;
        Trace("CreateUsbDisk: drive no longer mounted from its disk", targetRoot, diskNumber);
    }

    if (!IsFailure(r)) {
        if (proxy) {
            proxy->OnProgress(kProgressDone);
            // Leaves the full bar on screen for a moment before the result message.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (Hooks().HookDeleteFile) Hooks().HookDeleteFile(tempImage, 0);
        return kResultOk;
    }

    Trace("CreateUsbDisk failed", r);
    if (Hooks().HookDeleteFile) RollBack(tempImage, createdItems);
    return r;
}

void cBrisoltDiskMgrImpl::RollBack(const cStringObj& tempImage, const CreatedItems& createdItems) {
    const sHookTable& hooks = Hooks();
    if (!hooks.HookRemoveDir || !hooks.HookDeleteFile) return;
    // Newest first, so that a directory is emptied of listed files before its own turn.
    // Files extracted into a directory are not listed: such a directory stays unless
    // it is empty, since removing a directory that is not empty fails.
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
