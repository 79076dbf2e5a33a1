#include <cstdio>

#include "app/cli/CliCommands.h"

int RunCheck(int, char**) {
    std::fputs("not available in this build yet\n", stderr);
    return kExitUsage;
}
