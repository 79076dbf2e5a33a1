#include <cstdio>

#include "app/cli/CliCommands.h"

int RunDrives(int, char**) {
    std::fputs("not available in this build yet\n", stderr);
    return kExitUsage;
}
