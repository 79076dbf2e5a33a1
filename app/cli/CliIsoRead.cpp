#include <cstdio>

#include "app/cli/CliCommands.h"

int RunIsoList(int, char**) {
    std::fputs("not available in this build yet\n", stderr);
    return kExitUsage;
}

int RunIsoExtract(int, char**) {
    std::fputs("not available in this build yet\n", stderr);
    return kExitUsage;
}
