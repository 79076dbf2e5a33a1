#include "app/helpers/RunTool.h"

#include <cstdlib>
#include <filesystem>

#include "platform/cChildProcess.h"

bool RunTool(const std::string& program, const std::vector<std::string>& arguments,
             uint32_t& exitCode) {
    platform::cChildProcess child;
    if (child.Start(program, arguments, std::string(),
                    platform::cChildProcess::enStart::kRunning) != 0)
        return false;
    return child.Wait(exitCode) == 0;
}

std::string ToolProgram(const char* variable, const std::string& name) {
    if (const char* value = std::getenv(variable); value && *value) return value;
    // Administrative tools live in sbin folders, which a user's PATH often lacks.
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        std::error_code ignored;
        if (std::filesystem::exists(folder + name, ignored)) return folder + name;
    }
    return name;
}
