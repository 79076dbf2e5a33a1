#include <cstdio>
#include <exception>

#include "app/cli/CliCommands.h"
#include "common/UiLanguage.h"
#include "drives/DriveItemText.h"
#include "drives/EnumerateRemovableDrives.h"

// Lists the drives the program would offer, one line each in list order, as the
// drive list shows them; prints nothing when there is none.
int RunDrives(int argc, char**) {
    if (argc != 0) {
        std::fputs("usage: quovane-cli drives\n", stderr);
        return kExitUsage;
    }
    SelectUiLanguage();
    try {
        cVector<CRemovableDrive> drives;
        EnumerateRemovableDrives(drives);
        for (const CRemovableDrive& drive : drives)
            std::printf("%s\n", DriveItemText(drive).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quovane-cli drives: %s\n", error.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
