/*
 * Starts a tool as a child process in the root folder, with a fixed PATH and the C locale, keeping
 * the helper's signal mask, and waits for its end. The second overload passes one open descriptor
 * through, and HandedOverPath names that descriptor under /proc/self/fd. ToolProgram picks the
 * program's path.
 */
#include "app/helpers/RunTool.h"

#include "platform/SystemPaths.h"
#include "platform/cChildProcess.h"

namespace {

bool Run(const std::string& program, const std::vector<std::string>& arguments, int handedOverFd,
         uint32_t& exitCode) {
    platform::cChildProcess child;
    child.SetEnvironment({"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C"});
    child.SetKeepSignalMask(true);
    child.SetHandedOverFd(handedOverFd);
    if (child.Start(program, arguments, "/", platform::cChildProcess::enStart::kRunning) != 0)
        return false;
    // True only when both the start and the wait succeed; the tool's own exit status is left in
    // exitCode for the caller to judge.
    return child.Wait(exitCode) == 0;
}

}  // namespace

bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             uint32_t& exitCode) {
    return Run(program, arguments, -1, exitCode);
}

bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             const platform::cFd& handedOver, uint32_t& exitCode) {
    // A closed cFd fails without starting anything, and exitCode is left as it was.
    return handedOver && Run(program, arguments, handedOver.Get(), exitCode);
}

std::string HandedOverPath(const platform::cFd& handedOver) {
    return "/proc/self/fd/" + std::to_string(handedOver.Get());
}

std::string ToolProgram(const char* setting, const char* systemPath) {
    std::string standIn = platform::TestSetting(setting);
    // An empty value falls back to systemPath.
    return standIn.empty() ? std::string(systemPath) : standIn;
}
