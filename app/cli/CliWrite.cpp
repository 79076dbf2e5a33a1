// quovane-cli write IMAGE ROOT DISKNUMBER [--yes]: the write job from a terminal.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "app/cli/CliCommands.h"
#include "common/PathParts.h"
#include "common/UiLanguage.h"
#include "drives/EnumerateRemovableDrives.h"
#include "drives/FormatByteSize.h"
#include "writer/Hooks.h"
#include "writer/ResultCodes.h"
#include "writer/cBrisoltDiskMgrImpl.h"

namespace {

constexpr int kExitFailure = 1;

// The job's stop byte. Ctrl-C sets it, so that the job stops at its next check and
// takes back what it wrote; a second Ctrl-C ends the program at once.
uint8_t g_stop = 0;

extern "C" void OnInterrupt(int) {
    std::atomic_ref<uint8_t>(g_stop).store(1, std::memory_order_relaxed);
    std::signal(SIGINT, SIG_DFL);
}

// Progress and questions on the error stream; the questions are answered from the
// command line, never by reading the terminal.
class cConsoleProxy final : public iBrisoltDiskMgr::UIProxy {
public:
    explicit cConsoleProxy(bool yes) : m_yes(yes) {}

    void OnNotify(uint32_t) override {}
    void OnProgress(int32_t percent) override { std::fprintf(stderr, "progress: %d%%\n", percent); }
    uint32_t AskQuestion(const cStringObj& text, uint32_t) override {
        std::fprintf(stderr, "question: %s: declined\n", text.c_str());
        return 0;
    }
    uint32_t AskOverwrite(const std::string& path) override {
        return Answer("overwrite " + path + "?", iBrisoltDiskMgr::kAnswerYes);
    }
    uint32_t AskFormat(const cStringObj& rootPath) override {
        return Answer("format the drive at " + rootPath + " as FAT32, erasing everything on it?",
                      iBrisoltDiskMgr::kAnswerYes);
    }
    // Asking again would only measure the same stick again: nobody frees room while
    // the program waits. The job ends and the user may run it again.
    uint32_t AskFreeSpace(uint64_t required, uint64_t available) override {
        std::fprintf(stderr, "question: the stick needs %s but has %s free: cancelled\n",
                     FormatByteSize(static_cast<int64_t>(required)).c_str(),
                     FormatByteSize(static_cast<int64_t>(available)).c_str());
        return iBrisoltDiskMgr::kAnswerCancel;
    }
    uint32_t OnProcessStarted(uint32_t processId) override {
        std::fprintf(stderr, "boot loader installer started (process %u)\n", processId);
        return 1;
    }

private:
    uint32_t Answer(const std::string& question, uint32_t yes) {
        std::fprintf(stderr, "question: %s %s\n", question.c_str(),
                     m_yes ? "yes (--yes)" : "declined (no --yes)");
        return m_yes ? yes : 0;
    }

    bool m_yes = false;
};

const char* Meaning(uint32_t code) {
    switch (code) {
        case kResultGeneral:
            return "general failure";
        case kResultAccessDenied:
            return "access denied: root rights for a step were refused (password prompt "
                   "declined, or this user may not administer the system), or the drive "
                   "refused a write";
        case kResultInvalidArgument:
            return "invalid argument";
        case kResultItemMissing:
            return "an item is missing on the drive";
        case kResultSharingViolation:
            return "the drive or a file on it is in use";
        case kResultCancelled:
            return "stopped, or a question was declined";
        case kResultNoMoreFiles:
            return "no more files";
        case kResultWriteProtected:
            return "the drive is write-protected";
        case kResultDiskFull:
            return "the drive is full";
        case kResultNotReady:
            return "the drive is not ready or no longer mounted";
        case kResultOpenImageFailed:
            return "the image cannot be read as ISO 9660";
        case kResultNotFound:
            return "a file or path was not found";
        case kResultRebuildFailed:
            return "rebuilding the image failed";
        case kResultExists:
            return "an item already exists on the drive";
        default:
            return "unexpected failure";
    }
}

int Usage() {
    std::fputs("usage: quovane-cli write IMAGE ROOT [--yes]\n", stderr);
    return kExitUsage;
}

std::string WithTrailingSlash(std::string_view path) {
    std::string root(WithoutTrailingSlash(path));
    if (root.back() != '/') root += '/';
    return root;
}

int Failed(uint32_t code, const char* why) {
    std::printf("failed: 0x%08x %s\n", code, why);
    return kExitFailure;
}

}  // namespace

int RunWrite(int argc, char** argv) {
    bool yes = false;
    const char* positional[2] = {};
    int count = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") == 0)
            yes = true;
        else if (count < 2)
            positional[count++] = argv[i];
        else
            return Usage();
    }
    if (count != 2 || !*positional[0] || !*positional[1]) return Usage();
    const std::string image = positional[0];
    const std::string root = WithTrailingSlash(positional[1]);

    SelectUiLanguage();
    try {
        // Only a drive that the drive list offers may be written, and only with the disk
        // the list found it on: anything else could be the system's disk or a disk
        // nobody chose.
        cVector<CRemovableDrive> drives;
        EnumerateRemovableDrives(drives);
        const CRemovableDrive* chosen = nullptr;
        for (const CRemovableDrive& drive : drives)
            if (drive.rootPath == root) chosen = &drive;
        if (!chosen)
            return Failed(kResultInvalidArgument,
                          "not a removable drive of this system (see quovane-cli drives)");
        if (chosen->diskNumber < 0)
            return Failed(kResultInvalidArgument, "the drive's disk is not known");
        const auto diskNumber = static_cast<uint32_t>(chosen->diskNumber);

        InstallHooks(SystemHookTable());
        std::signal(SIGINT, OnInterrupt);
        cConsoleProxy proxy(yes);
        int32_t detail = 0;
        cBrisoltDiskMgrImpl writer;
        const uint32_t result =
            writer.CreateUsbDisk(image, root, diskNumber, &proxy, &detail, &g_stop);
        std::signal(SIGINT, SIG_DFL);
        if (IsFailure(result)) {
            if (detail == kDetailPartitionFailure)
                return Failed(result,
                              "general failure: the drive cannot be partitioned or formatted");
            return Failed(result, Meaning(result));
        }
        std::printf("done: %s holds a bootable stick\n", root.c_str());
    } catch (const std::exception& error) {
        return Failed(kResultGeneral, error.what());
    }
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
