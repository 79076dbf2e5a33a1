#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How the programs of ours that need root are started. The dialog and quovane-cli run as
// the desktop user; every program they run from the product directory is a helper that
// needs root (formatting, the boot loader, the active flag). When this process is not
// root such a helper runs through pkexec: polkit asks for an administrator's password
// (the policy keeps the answer for a few minutes, so one job asks once) and pkexec runs
// the helper as root with a clean environment and PKEXEC_UID naming the user.
namespace platform {

// A program and the arguments that follow it in argv.
struct sCommand {
    std::string program;
    std::vector<std::string> arguments;
    bool throughPkexec = false;
};

// The command that runs program with arguments: a helper in the product directory goes
// through pkexec unless this process is root; anything else runs as it is.
sCommand CommandFor(const std::string& program, const std::vector<std::string>& arguments);

// 0 when the command's program ran. kAccessDenied when pkexec ended with 126 or 127
// instead: the password prompt was dismissed, the user may not administer the system,
// or no agent could ask; the helper never ran.
uint32_t ElevationError(const sCommand& command, uint32_t exitCode);

}  // namespace platform
