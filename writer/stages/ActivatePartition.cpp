#include "common/PathJoin.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/Trace.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {

// quovane-activate's exit codes.
constexpr uint32_t kMarkChanged = 0;
constexpr uint32_t kDiskNotOpened = 2;
constexpr uint32_t kMarkUnchanged = 4;

// Runs quovane-activate on the job's stick: the disk's first sector is written by a
// helper that checks the volume and its disk itself, with the rights it needs.
uint32_t RunActivateHelper(const cStringObj& root, const cStringObj& disk, bool undo,
                           uint32_t& exitCode) {
    const HookRunProcessFn run = Hooks().HookRunProcess;
    if (!run) return kResultGeneral;
    cStringObj productDirectory;
    cBrisoltDiskMgrImpl::GetProductDirectory(productDirectory);
    cVector<cStringObj> arguments{root, disk};
    if (undo) arguments.insert(arguments.begin(), "--undo");
    exitCode = 0xFFFFFFFF;
    return run(PathJoin(productDirectory, "quovane-activate"), arguments, nullptr, &exitCode,
               kHookWait | kHookNoWindow);
}

}  // namespace

uint32_t cBrisoltDiskMgrImpl::ActivatePartition(uint32_t diskNumber) {
    if (m_stick.root.empty()) return kResultNotReady;
    uint32_t exitCode = 0;
    const uint32_t r = RunActivateHelper(m_stick.root, m_stick.disk, false, exitCode);
    Trace("ActivatePartition: disk", m_stick.disk, diskNumber);
    // Root rights refused, or the helper missing: the job cannot do what it must.
    if (IsFailure(r)) return r;
    Trace("ActivatePartition: exit code", exitCode);
    switch (exitCode) {
        case kMarkChanged:
            // The flag is this job's from here on: a failure takes it back.
            return kResultActivated;
        case kMarkUnchanged:
            return kResultOk;
        case kDiskNotOpened:
            // A disk that cannot be opened is left as it is; the stick may boot anyway.
            return kResultOk;
        default:
            return kResultGeneral;
    }
}

uint32_t cBrisoltDiskMgrImpl::DeactivatePartition(uint32_t diskNumber) {
    if (m_stick.root.empty()) return kResultNotReady;
    uint32_t exitCode = 0;
    const uint32_t r = RunActivateHelper(m_stick.root, m_stick.disk, true, exitCode);
    Trace("DeactivatePartition: disk", m_stick.disk, diskNumber);
    if (IsFailure(r)) return r;
    return exitCode == kMarkChanged || exitCode == kMarkUnchanged ? kResultOk : kResultGeneral;
}
