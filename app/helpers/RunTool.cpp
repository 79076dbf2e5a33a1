#include "app/helpers/RunTool.h"

#include "platform/SystemPaths.h"
#include "platform/cChildProcess.h"

bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             uint32_t& exitCode) {
    platform::cChildProcess child;
    child.SetEnvironment({"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C"});
    child.SetKeepSignalMask(true);
    if (child.Start(program, arguments, "/", platform::cChildProcess::enStart::kRunning) != 0)
        return false;
    return child.Wait(exitCode) == 0;
}

std::string ToolProgram(const char* setting, const char* systemPath) {
    std::string standIn = platform::TestSetting(setting);
    return standIn.empty() ? std::string(systemPath) : standIn;
}
