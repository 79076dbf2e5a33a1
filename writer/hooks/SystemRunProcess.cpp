#include "platform/HelperCommand.h"
#include "platform/cChildProcess.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/MapWin32Error.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/Trace.h"

uint32_t SystemRunProcess(const cStringObj& program, const cVector<cStringObj>& arguments,
                          const cStringObj* workingDir, uint32_t* exitCode, uint32_t flags) {
    const bool wait = (flags & kHookWait) != 0;
    const platform::sCommand command = platform::CommandFor(program, arguments);
    platform::cChildProcess child;
    // The programs the job runs are its helpers: Ctrl-C in the terminal stops the job,
    // which then waits for them, and never cuts one short (a stick left unmounted). A
    // helper started through pkexec leaves the group itself once it runs, so that
    // pkexec can still ask for the password on the terminal.
    child.SetOwnProcessGroup(!command.throughPkexec);
    const uint32_t started =
        child.Start(command.program, command.arguments, workingDir ? *workingDir : cStringObj(),
                    wait ? platform::cChildProcess::enStart::kRunning
                         : platform::cChildProcess::enStart::kDetached);
    if (started != 0) return MapWin32Error(started);
    if (!wait) return kResultOk;

    uint32_t code = 0;
    if (uint32_t error = child.Wait(code); error != 0) return MapWin32Error(error);
    // A helper that pkexec did not let run was never started: no exit code of its own.
    if (uint32_t refused = platform::ElevationError(command, code); refused != 0) {
        Trace("RunProcess: root rights not granted for", program, code);
        return MapWin32Error(refused);
    }
    if (exitCode) *exitCode = code;
    return kResultOk;
}
