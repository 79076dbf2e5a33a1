#include <chrono>
#include <thread>

#include "drives/WritableVolume.h"
#include "platform/BlockDevice.h"
#include "platform/FileOps.h"
#include "platform/WriteConfinement.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/MapWin32Error.h"
#include "writer/job/ProgressMarks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"
#include "writer/job/Trace.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {
constexpr uint32_t kLastDiskNumber = 99;
}  // namespace

uint32_t cBrisoltDiskMgrImpl::CreateUsbDisk(const cStringObj& imageFile,
                                            const cStringObj& targetRoot, uint32_t diskNumber,
                                            iBrisoltDiskMgr::UIProxy* proxy, int32_t* detailCode,
                                            uint8_t* cancelFlag) {
    sJobTrail trail;
    m_stick = sJobStick{};
    m_stopFlag = cancelFlag;
    // Every write of the job, its roll-back's included, lands beneath the stick's root
    // (opened once the drive is prepared) or in the temporary directory, or fails.
    const platform::cWriteConfinement confined(trail.stick);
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
    m_stopFlag = nullptr;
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
    // Nothing is written unless the root is still the drive the user chose: a stick
    // pulled since the list was made may have left its disk name to another disk, or
    // its folder to the disk that holds it.
    r = OpenDriveRoot(targetRoot, diskNumber, trail.stick);
    Trace("OpenDriveRoot", r);
    if (IsFailure(r)) return r;

    r = ActivatePartition(diskNumber);
    Trace("ActivatePartition", r);
    if (IsFailure(r)) return r;
    trail.activated = r == kResultActivated;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (proxy) proxy->OnProgress(progressmarks::kPrepared);
    r = CheckFreeSpace(proxy, imageFile, targetRoot);
    Trace("CheckFreeSpace", r);
    if (IsFailure(r)) return r;

    if (StopRequested(cancelFlag)) return kResultCancelled;
    if (!Hooks().HookTempFile) return kResultGeneral;
    r = Hooks().HookTempFile(trail.tempImage);
    if (IsFailure(r)) return r;

    ProgressRange range{proxy, 0, progressmarks::kTempCopyStart, cancelFlag};
    r = CopyImageToTemp(progressmarks::kTempCopyEnd, range, imageFile, trail.tempImage);
    Trace("CopyImageToTemp", trail.tempImage, r);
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
    // A stick pulled or unmounted during the job fails its next write, or (unmounted
    // lazily, as the job holds its root) keeps taking the writes on its detached volume:
    // either way it is not the finished stick the user will see, and the job rolls back
    // what it can.
    if (!IsDriveOnDisk(targetRoot, diskNumber)) {
        Trace("CreateUsbDisk: drive no longer mounted from its disk", targetRoot, diskNumber);
        return kResultNotReady;
    }

    if (proxy) {
        proxy->OnProgress(progressmarks::kDone);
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

uint32_t cBrisoltDiskMgrImpl::OpenDriveRoot(const cStringObj& rootPath, uint32_t diskNumber,
                                            platform::cStickRoot& root) {
    cVolumeSurvey survey;
    sWritableVolume volume;
    const enVolumeVerdict verdict =
        survey.Load() ? survey.JudgeRoot(rootPath, volume) : enVolumeVerdict::kNotMounted;
    if (verdict != enVolumeVerdict::kWritable ||
        volume.diskNumber != static_cast<int32_t>(diskNumber)) {
        Trace("OpenDriveRoot: not the drive's volume", rootPath, static_cast<uint32_t>(verdict));
        return kResultNotReady;
    }
    // The folder is opened after the table was read: had another volume, or none,
    // taken the mount point meanwhile, the opened folder's device tells.
    const uint32_t error = root.Open(rootPath, volume.mount.major, volume.mount.minor);
    if (error != 0) {
        Trace("OpenDriveRoot: root not opened", rootPath, error);
        return MapWin32Error(error);
    }
    m_stick = {rootPath, volume.mount.major, volume.mount.minor,
               platform::DeviceIdText(volume.DiskId())};
    return kResultOk;
}

bool cBrisoltDiskMgrImpl::IsDriveOnDisk(const cStringObj& rootPath, uint32_t diskNumber) {
    cVolumeSurvey survey;
    sWritableVolume volume;
    if (!survey.Load() || survey.JudgeRoot(rootPath, volume) != enVolumeVerdict::kWritable)
        return false;
    if (volume.diskNumber != static_cast<int32_t>(diskNumber)) return false;
    // Once the job has its stick, the volume there must be that one, on that disk
    // (the sequence number tells a stick plugged in again from the one that was).
    if (m_stick.root.empty()) return true;
    return volume.mount.major == m_stick.major && volume.mount.minor == m_stick.minor &&
           platform::DeviceIdText(volume.DiskId()) == m_stick.disk;
}

uint32_t cBrisoltDiskMgrImpl::FlushDrive(const cStringObj& rootPath) {
    return MapWin32Error(platform::SyncFileSystem(rootPath));
}

void cBrisoltDiskMgrImpl::HoldFullBar() {
    // Leaves the full bar on screen for a moment before the result message.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}
