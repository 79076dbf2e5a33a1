#include "platform/HelperCommand.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/Win32Error.h"
#include "platform/SystemPaths.h"

namespace platform {
namespace {

// pkexec's exit codes for a program it did not run.
constexpr uint32_t kPkexecDismissed = 126;
constexpr uint32_t kPkexecNotAuthorised = 127;

bool LiesInProductDirectory(const std::filesystem::path& program) {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(program.parent_path(), error);
    if (error) return false;
    const std::filesystem::path product =
        std::filesystem::weakly_canonical(ProductDirectory(), error);
    return !error && folder == product;
}

}  // namespace

sCommand CommandFor(const std::string& program, const std::vector<std::string>& arguments) {
    if (::geteuid() == 0 || program.find('/') == std::string::npos) return {program, arguments};
    std::error_code error;
    const std::filesystem::path helper = std::filesystem::absolute(program, error);
    if (error || !LiesInProductDirectory(helper)) return {program, arguments};

    // The absolute path is what the polkit policy names, and pkexec cannot take it for
    // an option of its own.
    sCommand command{PkexecProgram(), {helper.string()}, true};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return command;
}

uint32_t ElevationError(const sCommand& command, uint32_t exitCode) {
    if (!command.throughPkexec) return 0;
    if (exitCode == kPkexecDismissed || exitCode == kPkexecNotAuthorised)
        return win32::kAccessDenied;
    return 0;
}

}  // namespace platform
