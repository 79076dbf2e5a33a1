#include "common/PathJoin.h"
#include "platform/VolumeFileSystem.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StickDisk.h"
#include "writer/job/Trace.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {
// Exit code of the formatting helper when the drive has no partition it can format.
constexpr uint32_t kFormatNoPartition = 4;
}  // namespace

uint32_t cBrisoltDiskMgrImpl::CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy* proxy,
                                                  const cStringObj& rootPath, int32_t* detailCode) {
    std::string fileSystem;
    if (platform::VolumeFileSystemName(rootPath, fileSystem) == 0 &&
        fileSystem.find("NTFS") == std::string::npos) {
        // Whatever the file system is, a readable one other than NTFS is used as it is.
        Trace("CheckAndFormatDrive: file system", rootPath + " " + fileSystem, kResultOk);
        return kResultOk;
    }

    Trace("CheckAndFormatDrive: format needed", rootPath, kResultOk);
    if (!proxy) return kResultCancelled;
    if (proxy->AskFormat(rootPath) != iBrisoltDiskMgr::kAnswerYes) return kResultCancelled;

    uint32_t exitCode = 0xFFFFFFFF;
    const HookRunProcessFn run = Hooks().HookRunProcess;
    if (!run) return kResultGeneral;
    // The helper is told the disk as well as the root, and formats nothing unless the
    // volume there is still on that disk. Nothing on no disk can be formatted.
    cStringObj disk;
    enVolumeVerdict verdict = enVolumeVerdict::kNotMounted;
    if (!StickDiskArgument(rootPath, disk, verdict)) {
        Trace("CheckAndFormatDrive: no stick volume", rootPath, static_cast<uint32_t>(verdict));
        const bool noPartition =
            verdict == enVolumeVerdict::kNotMounted || verdict == enVolumeVerdict::kNoDisk;
        if (noPartition && detailCode) *detailCode = kDetailPartitionFailure;
        return kResultGeneral;
    }
    // The root and the disk are arguments of their own: no shell ever reads them.
    cStringObj productDirectory;
    GetProductDirectory(productDirectory);
    const cStringObj program = PathJoin(productDirectory, "quovane-format");
    const uint32_t r = run(program, cVector<cStringObj>{rootPath, disk}, nullptr, &exitCode,
                           kHookWait | kHookNoWindow);
    // Root rights refused for the helper: the user is told so rather than of an unknown error.
    if (r == kResultAccessDenied) return r;
    if (IsFailure(r) || exitCode != 0) {
        Trace("CheckAndFormatDrive: format failed", exitCode);
        Trace("CheckAndFormatDrive: run result", r);
        if (exitCode == kFormatNoPartition && detailCode) *detailCode = kDetailPartitionFailure;
        return kResultGeneral;
    }
    return kResultOk;
}
