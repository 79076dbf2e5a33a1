/*
 * Dispatches the first argument, and for iso the second one too, to the matching Run function,
 * which gets only the arguments after the command words. A missing or unknown command, or a bare
 * iso, prints the usage text to the error stream and returns kExitUsage.
 */
#include <cstdio>
#include <cstring>

#include "app/cli/CliCommands.h"

namespace {

int Usage() {
    std::fputs(
        "usage: quovane-cli check ROOT\n"
        "       quovane-cli drives\n"
        "       quovane-cli iso list IMAGE\n"
        "       quovane-cli iso extract IMAGE IMAGEPATH DEST [--overwrite]\n"
        "       quovane-cli iso rebuild IMAGE [--remove IMAGEPATH]... [--add IMAGEPATH=FILE]...\n"
        "       quovane-cli write IMAGE ROOT [--yes]\n",
        stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const char* command = argv[1];
    // argc - 2 and argv + 2 drop the program name and the command word: "check ROOT" reaches
    // RunCheck with a count of 1 and ROOT as its first argument.
    if (std::strcmp(command, "check") == 0) return RunCheck(argc - 2, argv + 2);
    if (std::strcmp(command, "drives") == 0) return RunDrives(argc - 2, argv + 2);
    if (std::strcmp(command, "write") == 0) return RunWrite(argc - 2, argv + 2);
    // argc >= 3 makes argv[2] exist; iso alone, or with an unknown subcommand, falls through to
    // the usage text.
    if (std::strcmp(command, "iso") == 0 && argc >= 3) {
        const char* sub = argv[2];
        if (std::strcmp(sub, "list") == 0) return RunIsoList(argc - 3, argv + 3);
        if (std::strcmp(sub, "extract") == 0) return RunIsoExtract(argc - 3, argv + 3);
        if (std::strcmp(sub, "rebuild") == 0) return RunIsoRebuild(argc - 3, argv + 3);
    }
    return Usage();
}
