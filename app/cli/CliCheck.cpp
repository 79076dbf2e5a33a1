#include <cstdio>

#include "app/cli/CliCommands.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

// check ROOT: whether the drive mounted at ROOT holds what a finished job leaves there.
int RunCheck(int argc, char** argv) {
    if (argc != 1) {
        std::fputs("usage: quovane-cli check ROOT\n", stderr);
        return kExitUsage;
    }
    const char* root = argv[0];
    cBrisoltDiskMgrImpl writer;
    const bool finished = !IsFailure(writer.IsBrisoltUSB(root));
    std::printf("%s %s\n", root,
                finished ? "holds a finished stick" : "does not hold a finished stick");
    return finished ? 0 : 1;
}
