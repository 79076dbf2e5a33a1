// A stick image file whose layout goes wrong half-way: a tool that exits with an error or
// does not start, a tool interrupted by Ctrl-C, a stop while a tool runs, boot code that
// cannot be read, a size too small for the files, a target folder that takes no file.
// Whatever happens, the job leaves no disk file of its own (neither under the chosen
// name nor as a half-made one beside it), an existing file the job was allowed to
// replace stays as it was, the staging folder is empty again and the temporary folder
// holds nothing else.
//
// The job runs in this process with the system's hooks, except that the programs it runs
// pass through a hook that puts a stand-in in one tool's place or sets the stop byte
// while that tool runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/StickListing.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"
#include "writer/stickimage/cStickImageJob.h"

namespace fs = std::filesystem;

namespace {

// What happens when the job runs the tool a case names.
enum class enToolFault {
    kNone,        // every tool is the system's own
    kStandIn,     // a script runs in its place, with its arguments
    kNotStarted,  // it cannot be started
    kStopWhile,   // the stop byte is set, then the tool runs to its end
};

struct sToolFault {
    std::string tool;  // "mformat", "mcopy", "syslinux"
    enToolFault fault = enToolFault::kNone;
    std::string standIn;           // the script for kStandIn
    uint8_t* stop = nullptr;       // the job's stop byte, for kStopWhile
    std::vector<std::string> ran;  // the tools the job ran, by name, in order
};

sToolFault g_toolFault;

uint32_t FaultyRunProcess(const cStringObj& program, const cVector<cStringObj>& arguments,
                          const cStringObj* workingDir, uint32_t* exitCode, uint32_t flags) {
    const std::string name = fs::path(std::string(program)).filename().string();
    g_toolFault.ran.push_back(name);
    if (name != g_toolFault.tool)
        return SystemRunProcess(program, arguments, workingDir, exitCode, flags);
    switch (g_toolFault.fault) {
        case enToolFault::kStandIn:
            return SystemRunProcess(g_toolFault.standIn, arguments, workingDir, exitCode, flags);
        case enToolFault::kNotStarted:
            return kResultNotFound;
        case enToolFault::kStopWhile:
            std::atomic_ref<uint8_t>(*g_toolFault.stop).store(1, std::memory_order_relaxed);
            return SystemRunProcess(program, arguments, workingDir, exitCode, flags);
        case enToolFault::kNone:
            break;
    }
    return SystemRunProcess(program, arguments, workingDir, exitCode, flags);
}

class StickImageFaults : public ::testing::Test {
protected:
    cScratchDir dir;
    const std::string tmp = Made("tmp");
    const std::string out = Made("out");
    const std::string disk = out + "/stick.img";
    const std::string image = dir / "rescue.iso";
    const std::string bigImage = dir / "big.iso";
    cEnvOverride tmpdir{"TMPDIR", tmp};
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", Made("product")};
    // Where this machine can mount one, the target folder is a volume of its own, so
    // that it can be made read-only for root too.
    std::optional<cTmpfsMount> outVolume;

    void SetUp() override {
        if (const std::string missing = liveimage::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        for (const char* tool : {"mformat", "mcopy", "syslinux"})
            if (!liveimage::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        if (!fs::exists("/usr/lib/syslinux/mbr/mbr.bin"))
            GTEST_SKIP() << "syslinux-common is not installed";
        ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), image));
        // Room for the image on a disk of 36 MiB, not for the image and the files beside it.
        ASSERT_TRUE(liveimage::MakeLiveImage(dir.Path(), bigImage, {.keptBytes = 20u << 20}));
        for (const char* file : {"grub.exe", "syslinux.cfg"})
            fs::copy_file(std::string(QUOVANE_PRODUCT_DIR) + "/" + file, dir / "product/" + file);
        if (::geteuid() == 0) {
            outVolume.emplace(out, "128m");
            ASSERT_TRUE(outVolume->Mounted());
        }
        sHookTable table = SystemHookTable();
        table.HookRunProcess = &FaultyRunProcess;
        InstallHooks(table);
    }

    void TearDown() override {
        InstallHooks({});
        g_toolFault = {};
        SetWritable(out, true);
    }

    std::string Made(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }

    std::string Script(const std::string& name, const std::string& body) {
        const std::string path = dir / name;
        WriteText(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // A folder that takes no new file: a read-only mount for root, whom permissions
    // do not stop, else the folder's own permissions.
    void SetWritable(const std::string& folder, bool writable) {
        if (outVolume && outVolume->Mounted()) {
            toolprocess::Run({toolprocess::FindTool("mount"), "-o",
                              writable ? "remount,rw" : "remount,ro", folder});
            return;
        }
        fs::permissions(folder, writable ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_exec);
    }
};

struct sCase {
    const char* what;
    uint32_t result;
    std::string tool = "";
    enToolFault fault = enToolFault::kNone;
    std::string standIn = "";
    bool bigImage = false;
    uint64_t size = 0;
    const char* bootCode = nullptr;  // the boot code file, when not the system's
    bool readOnlyTarget = false;
    const char* partialOfTheUser = nullptr;  // a file of the user's under the half-made name
};

TEST_F(StickImageFaults, NothingOfTheJobStaysBehind) {
    const sCase cases[] = {
        {.what = "mformat fails",
         .result = kResultGeneral,
         .tool = "mformat",
         .fault = enToolFault::kStandIn,
         .standIn = "exit 1\n"},
        {.what = "mformat cannot start",
         .result = kResultNotFound,
         .tool = "mformat",
         .fault = enToolFault::kNotStarted},
        // Half the files copied, then the error.
        {.what = "mcopy fails half-way",
         .result = kResultGeneral,
         .tool = "mcopy",
         .fault = enToolFault::kStandIn,
         .standIn = "disk=\"$5\"; shift 5; " + toolprocess::FindTool("mcopy") +
                    " -s -i \"$disk\" \"$1\" ::/ || exit 2; exit 1\n"},
        {.what = "mcopy interrupted by Ctrl-C",
         .result = kResultCancelled,
         .tool = "mcopy",
         .fault = enToolFault::kStandIn,
         .standIn = "exit 130\n"},
        {.what = "syslinux installer fails",
         .result = kResultGeneral,
         .tool = "syslinux",
         .fault = enToolFault::kStandIn,
         .standIn = "exit 1\n"},
        {.what = "syslinux installer cannot start",
         .result = kResultNotFound,
         .tool = "syslinux",
         .fault = enToolFault::kNotStarted},
        {.what = "stop while mformat runs",
         .result = kResultCancelled,
         .tool = "mformat",
         .fault = enToolFault::kStopWhile},
        {.what = "stop while mcopy runs",
         .result = kResultCancelled,
         .tool = "mcopy",
         .fault = enToolFault::kStopWhile},
        {.what = "stop while the installer runs",
         .result = kResultCancelled,
         .tool = "syslinux",
         .fault = enToolFault::kStopWhile},
        {.what = "no boot code for the MBR", .result = kResultNotFound, .bootCode = "missing.bin"},
        {.what = "empty boot code for the MBR", .result = kResultNotFound, .bootCode = "empty.bin"},
        {.what = "too small for the files",
         .result = kResultDiskFull,
         .bigImage = true,
         .size = 36u << 20},
        {.what = "target folder takes no file",
         .result = kResultAccessDenied,
         .readOnlyTarget = true},
        // Not the job's file: it stays, and the job does not take its name.
        {.what = "half-made name taken",
         .result = kResultExists,
         .partialOfTheUser = "the user's own\n"},
        // The harness itself: without a fault the file is made, or replaced.
        {.what = "no fault", .result = kResultOk},
    };
    WriteText(dir / "empty.bin", "");
    for (const sCase& c : cases) {
        for (const bool existing : {false, true}) {
            const std::string what = std::string(c.what) + (existing ? ", replacing" : "");
            for (const auto& entry : fs::directory_iterator(out)) fs::remove_all(entry.path());
            if (existing) WriteText(disk, "earlier\n");
            if (c.partialOfTheUser) WriteText(disk + ".partial", c.partialOfTheUser);
            const std::string outBefore = StickListing(out);
            if (c.readOnlyTarget) SetWritable(out, false);

            std::optional<cEnvOverride> bootCode;
            if (c.bootCode) bootCode.emplace("QUOVANE_SYSLINUX_MBR", dir / c.bootCode);
            uint8_t stop = 0;
            g_toolFault = {c.tool, c.fault, Script("stand-in", c.standIn), &stop, {}};
            std::string staging;
            ASSERT_EQ(cStickImageJob::MakeStagingFolder(staging), kResultOk) << what;
            uint32_t result = kResultGeneral;
            {
                cStickImageJob job(disk, c.size, existing);
                cRecordingProxy proxy;
                int32_t detail = 0;
                result = job.CreateUsbDisk(c.bigImage ? bigImage : image, staging + "/",
                                           cStickImageJob::kDiskNumber, &proxy, &detail, &stop);

                // What the job leaves, looked at before the job object is gone.
                // A read-only mount and a folder without write permission tell it differently.
                const bool readOnlyMount = c.readOnlyTarget && outVolume;
                EXPECT_EQ(result, readOnlyMount ? kResultWriteProtected : c.result) << what;
                const std::string tmpLeft = StickListing(tmp);
                if (c.result == kResultOk) {
                    EXPECT_EQ(StickListing(out),
                              "stick.img " + std::to_string(fs::file_size(disk)) + "\n")
                        << what;
                    EXPECT_NE(ReadText(disk), "earlier\n") << what;
                    EXPECT_NE(tmpLeft.find("/syslinux.cfg"), std::string::npos) << what;
                } else {
                    // The roll-back emptied the staging folder, and the temporary image is gone.
                    EXPECT_EQ(tmpLeft, fs::path(staging).filename().string() + "/\n") << what;
                    EXPECT_EQ(StickListing(out), outBefore) << what;
                    if (existing) {
                        EXPECT_EQ(ReadText(disk), "earlier\n") << what;
                    }
                    if (c.partialOfTheUser) {
                        EXPECT_EQ(ReadText(disk + ".partial"), c.partialOfTheUser) << what;
                    }
                }
            }
            cStickImageJob::RemoveStagingFolder(staging);
            EXPECT_TRUE(fs::is_empty(tmp)) << what;
            SetWritable(out, true);
            // The fault hit the layout where it was meant to; after a stop no further
            // tool starts.
            if (!c.tool.empty()) {
                EXPECT_NE(std::find(g_toolFault.ran.begin(), g_toolFault.ran.end(), c.tool),
                          g_toolFault.ran.end())
                    << what;
            }
            if (c.fault == enToolFault::kStopWhile) {
                EXPECT_EQ(g_toolFault.ran.back(), c.tool) << what;
            }
        }
    }
}

}  // namespace
