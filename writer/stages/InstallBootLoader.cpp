#include "common/PathJoin.h"
#include "platform/HelperCommand.h"
#include "platform/cChildProcess.h"
#include "writer/job/MapWin32Error.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StickDisk.h"
#include "writer/job/Trace.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

uint32_t cBrisoltDiskMgrImpl::InstallBootLoader(const cStringObj& rootPath,
                                                iBrisoltDiskMgr::UIProxy* proxy) {
    cStringObj productDirectory;
    GetProductDirectory(productDirectory);
    const cStringObj program = PathJoin(productDirectory, "quovane-syslinux");
    // The installer writes the disk's boot code too: it is told which disk, and does
    // nothing unless the volume at the root is still on it.
    cStringObj disk;
    enVolumeVerdict verdict = enVolumeVerdict::kNotMounted;
    // During a job it must still be the job's own stick's disk.
    if (!StickDiskArgument(rootPath, disk, verdict) ||
        (!m_stick.disk.empty() && disk != m_stick.disk)) {
        Trace("InstallBootLoader: not the stick's volume", rootPath,
              static_cast<uint32_t>(verdict));
        return kResultNotReady;
    }
    const cVector<cStringObj> arguments{"-ma", rootPath, disk};
    Trace("InstallBootLoader: run", program + " -ma " + rootPath + " " + disk, kResultOk);

    // Started held, so that the user interface can see the installer before it may
    // run; a child still held when `installer` ends is killed and reaped, never run.
    const platform::sCommand command = platform::CommandFor(program, arguments);
    platform::cChildProcess installer;
    // Ctrl-C in the terminal stops the job, which waits for the installer's end; through
    // pkexec the helper leaves the group itself, after the password prompt.
    installer.SetOwnProcessGroup(!command.throughPkexec);
    const uint32_t error = installer.Start(command.program, command.arguments, productDirectory,
                                           platform::cChildProcess::enStart::kSuspended);
    Trace("InstallBootLoader: start", error);
    if (error != 0) return MapWin32Error(error);
    Trace("InstallBootLoader: process", installer.Pid());

    if (!proxy || proxy->OnProcessStarted(installer.Pid()) == 0) {
        installer.Kill();
        // Without its boot loader the stick does not start: the job is not done.
        Trace("InstallBootLoader: installer not let run");
        return kResultCancelled;
    }
    if (const uint32_t released = installer.Release(); released != 0)
        return MapWin32Error(released);
    uint32_t exitCode = 0xFFFFFFFF;
    if (const uint32_t waited = installer.Wait(exitCode); waited != 0) return MapWin32Error(waited);
    Trace("InstallBootLoader: exit code", exitCode);
    if (const uint32_t refused = platform::ElevationError(command, exitCode); refused != 0)
        return MapWin32Error(refused);
    // A stick whose boot loader did not install does not boot: that is no success.
    return exitCode == 0 ? kResultOk : kResultGeneral;
}
