#include <cstdio>

#include "app/cli/CliCommands.h"

int RunIsoRebuild(int, char**) {
    std::fputs("not available in this build yet\n", stderr);
    return kExitUsage;
}
