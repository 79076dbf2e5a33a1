// quovane-cli write: the write job from a terminal, onto a stick the drive list offers or
// into a fresh disk image file.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "app/cli/CliCommands.h"
#include "app/cli/cTerminalProxy.h"
#include "common/PathParts.h"
#include "common/UiLanguage.h"
#include "drives/EnumerateRemovableDrives.h"
#include "platform/FileOps.h"
#include "platform/Terminal.h"
#include "res/strings/StringTable.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"
#include "writer/stickimage/cStickImageJob.h"

namespace {

constexpr int kExitFailure = 1;

// The job as the terminal runs it: no dialog waits to show its message after the bar.
class cTerminalJob final : public cBrisoltDiskMgrImpl {
protected:
    void HoldFullBar() override {}
};

// The job's stop byte and the number of Ctrl-C presses. The first press sets the byte,
// so that the job stops at its next check and takes back what it wrote; later presses
// are only counted: cutting the roll-back short would leave half a stick.
uint8_t g_stop = 0;
std::atomic<int> g_interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    std::atomic_ref<uint8_t>(g_stop).store(1, std::memory_order_relaxed);
    g_interrupts.fetch_add(1, std::memory_order_relaxed);
}

std::string Text(uint32_t id) {
    return std::string(strings::LoadString(id, enUiLanguage::kEnglishUk));
}

// The dialog's message for a failed job: a missing file or damaged image, a failed
// formatting, denied access (root rights refused), an unknown error, or the code itself.
std::string FailureText(uint32_t result, int32_t detail) {
    if (result == kResultNotFound) return Text(strings::kMissingFileOrDamagedImage);
    if (detail == kDetailPartitionFailure) return Text(strings::kFormatFailed);
    if (result == kResultAccessDenied) return Text(strings::kAccessDenied);
    if (result == kResultGeneral) return Text(strings::kUnknownError);
    return strings::FormatString(Text(strings::kErrorCode), {strings::HexCode(result)});
}

// Prints the job's outcome; the exit code.
int Report(uint32_t result, int32_t detail) {
    if (result == kResultCancelled) {
        std::printf("Stopped; what the job wrote has been taken back.\n");
        return kExitFailure;
    }
    if (IsFailure(result)) {
        std::printf("%s\n", FailureText(result, detail).c_str());
        std::fprintf(stderr, "quovane-cli write: result 0x%s\n", strings::HexCode(result).c_str());
        return kExitFailure;
    }
    std::printf("%s\n", Text(strings::kJobSucceeded).c_str());
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int Usage() {
    std::fputs(
        "usage: quovane-cli write IMAGE ROOT [--yes | --no]\n"
        "       quovane-cli write IMAGE --to-file STICK.img [--size SIZE] [--force] "
        "[--yes | --no]\n",
        stderr);
    return kExitUsage;
}

int Refuse(const std::string& why, uint32_t code) {
    std::fprintf(stderr, "quovane-cli write: %s\n", why.c_str());
    return Report(code, 0);
}

std::string WithTrailingSlash(std::string_view path) {
    std::string root(WithoutTrailingSlash(path));
    if (root.back() != '/') root += '/';
    return root;
}

// "64M", "2G", "1048576": bytes, with K, M, G or T for powers of 1024; 0 when unreadable.
uint64_t ParseSize(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || text[0] == '-') return 0;
    unsigned shift = 0;
    switch (*end) {
        case '\0':
            break;
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        case 'T':
        case 't':
            shift = 40;
            break;
        default:
            return 0;
    }
    if (*end != '\0' && end[1] != '\0' && std::strcmp(end + 1, "iB") != 0) return 0;
    if (shift != 0 && number > (~0ull >> shift)) return 0;
    return number << shift;
}

struct sWriteOptions {
    std::string image;
    std::string root;    // a stick's mount point, or empty with toFile
    std::string toFile;  // the disk image file to make
    uint64_t size = 0;   // of that file; 0: as the job's files need
    bool force = false;  // an existing file may be replaced
    cTerminalProxy::enAnswers answers = cTerminalProxy::enAnswers::kAsk;
};

bool ParseOptions(int argc, char** argv, sWriteOptions& options) {
    const char* positional[2] = {};
    int count = 0;
    bool yes = false, no = false, sized = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--yes") {
            yes = true;
        } else if (arg == "--no") {
            no = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--to-file" && i + 1 < argc && *argv[i + 1]) {
            options.toFile = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            options.size = ParseSize(argv[++i]);
            if (options.size == 0) return false;
            sized = true;
        } else if (arg.starts_with("--") || count == 2) {
            return false;
        } else {
            positional[count++] = argv[i];
        }
    }
    if (yes && no) return false;
    options.answers = yes  ? cTerminalProxy::enAnswers::kYes
                      : no ? cTerminalProxy::enAnswers::kNo
                           : cTerminalProxy::enAnswers::kAsk;
    const bool toFile = !options.toFile.empty();
    if (count != (toFile ? 1 : 2) || !*positional[0]) return false;
    if (!toFile && (sized || options.force || !*positional[1])) return false;
    options.image = positional[0];
    if (!toFile) options.root = WithTrailingSlash(positional[1]);
    return true;
}

// Runs the job with the terminal as its user interface; Ctrl-C stops it, and so do
// SIGTERM and a terminal that closes (SIGHUP): each takes back what the job wrote.
int RunWithTerminal(cBrisoltDiskMgrImpl& job, const sWriteOptions& options, const std::string& root,
                    uint32_t diskNumber) {
    uint64_t imageBytes = 0;
    if (platform::FileSize(options.image, imageBytes) != 0) imageBytes = 0;
    const bool interactive = platform::IsTerminal(stdin) && platform::IsTerminal(stderr);
    cTerminalProxy proxy(imageBytes, options.answers, stderr, interactive);

    InstallHooks(SystemHookTable());
    platform::CatchInterrupts(&OnInterrupt);
    std::atomic<bool> finished{false};
    std::thread notes([&proxy, &finished] {
        while (!finished.load()) {
            if (const int count = g_interrupts.load(); count > 0) proxy.OnInterrupt(count);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    int32_t detail = 0;
    const uint32_t result =
        job.CreateUsbDisk(options.image, root, diskNumber, &proxy, &detail, &g_stop);
    finished = true;
    notes.join();
    // Ctrl-C stays caught until the program ends: a late press must not cut off the
    // message that says what became of the stick.
    if (const int count = g_interrupts.load(); count > 0) proxy.OnInterrupt(count);
    proxy.Finish();
    return Report(result, detail);
}

int WriteToStick(const sWriteOptions& options) {
    // Only a drive that the drive list offers may be written, and only with the disk
    // the list found it on: anything else could be the system's disk or a disk
    // nobody chose.
    cVector<CRemovableDrive> drives;
    EnumerateRemovableDrives(drives);
    const CRemovableDrive* chosen = nullptr;
    for (const CRemovableDrive& drive : drives)
        if (drive.rootPath == options.root) chosen = &drive;
    if (!chosen)
        return Refuse(options.root +
                          " is not a removable drive of this system (see quovane-cli "
                          "drives)",
                      kResultInvalidArgument);
    if (chosen->diskNumber < 0)
        return Refuse(options.root + ": the drive's disk is not known", kResultInvalidArgument);
    cTerminalJob job;
    return RunWithTerminal(job, options, options.root, static_cast<uint32_t>(chosen->diskNumber));
}

int WriteToFile(const sWriteOptions& options) {
    // mtools reads "@@" in a file name as an offset into the file.
    if (options.toFile.find("@@") != std::string::npos)
        return Refuse(options.toFile + ": a name with \"@@\" cannot be used",
                      kResultInvalidArgument);
    std::error_code error;
    const std::string diskFile = std::filesystem::absolute(options.toFile, error).string();
    if (error) return Refuse(options.toFile + ": " + error.message(), kResultInvalidArgument);
    if (platform::PathExists(diskFile) && !options.force)
        return Refuse(options.toFile + " exists; --force replaces it", kResultExists);
    std::string staging;
    if (const uint32_t made = cStickImageJob::MakeStagingFolder(staging); IsFailure(made))
        return Refuse("no folder for the stick's files in the temporary folder", made);
    // The folder goes whatever ends the run, an exception (a thread that cannot start)
    // included; the job, made after it, is gone first and takes its half-made file along.
    struct sStagingFolder {
        std::string path;
        ~sStagingFolder() { cStickImageJob::RemoveStagingFolder(path); }
    } folder{staging};
    cStickImageJob job(diskFile, options.size, options.force);
    return RunWithTerminal(job, options, staging + "/", cStickImageJob::kDiskNumber);
}

}  // namespace

int RunWrite(int argc, char** argv) {
    sWriteOptions options;
    if (!ParseOptions(argc, argv, options)) return Usage();
    SelectUiLanguage();
    try {
        return options.toFile.empty() ? WriteToStick(options) : WriteToFile(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quovane-cli write: %s\n", error.what());
        return Report(kResultGeneral, 0);
    }
}
