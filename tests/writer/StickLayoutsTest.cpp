// The whole job on sticks laid out to lead its writes elsewhere, or pulled while it
// runs: it fails or refuses, nothing outside the stick's volume changes, and the
// roll-back leaves the stick as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/FakeMounts.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"
#include "tests/support/ToolProcess.h"
#include "tests/writer/DiskFixture.h"
#include "tests/writer/LiveImageFixture.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/StickListing.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

// A made-up machine whose stick, sdc1 (disk 2), is the folder "stick": a size-limited
// tmpfs (a volume of its own) or a plain folder. Beside it, "outside" holds what links on
// the stick lead to.
class cLayoutMachine {
public:
    cScratchDir dir;
    const std::string stick = dir / "stick";
    const std::string root = stick + "/";
    const std::string outside = dir / "outside";
    const std::string image = dir / "rescue.iso";
    cEnvOverride tmp{"TMPDIR", Made("tmp")};
    cEnvOverride dev{"QUOVANE_DEV", Made("dev")};
    cEnvOverride product{"QUOVANE_PRODUCT_DIR", QUOVANE_TEST_PRODUCT_DIR};
    cEnvOverride installer{"QUOVANE_SYSLINUX_INSTALLER", Script("extlinux", "exit 0\n")};
    cEnvOverride bootCode{"QUOVANE_SYSLINUX_MBR", Write("mbr.bin", PatternBytes(440))};
    std::optional<cTmpfsMount> volume;
    std::optional<cTmpfsMount> inner;  // a mount on a folder of the stick; ends first
    cFakeMounts mounts{Made("system")};

    // asVolume: the stick is a tmpfs of its own where this machine can mount one; a
    // pulled one then keeps the writes the job makes to its detached volume until the
    // end. Otherwise it is a plain folder, and a pulled one takes no write at all.
    bool Prepare(bool asVolume) {
        fs::create_directories(outside + "/target");
        WriteText(outside + "/target/keep.txt", "outside");
        WriteText(outside + "/file.txt", "a file of the system disk");
        fs::create_directories(stick);
        if (asVolume) volume.emplace(stick, "16M");
        WriteText(stick + "/notes.txt", "the stick's own\n");
        MakeMbrDisk(dir / "dev/sdc", 0x00, 0x00);
        return liveimage::MakeLiveImage(dir / "work", image);
    }

    bool IsVolume() const { return volume && volume->Mounted(); }

    // Makes the tables show the stick mounted at its folder, as the drive list found it.
    void MountStick() { mounts.Mount(stick, mounts.AddDevice("sdc", 1)); }

    // The stick goes away: unmounted (lazily, as the job holds its root) and its folder
    // removed, as a desktop does when a stick is pulled.
    void Pull() {
        mounts.Unmount(stick);
        if (IsVolume()) toolprocess::Run({"umount", "-l", stick});
        std::error_code ignored;
        fs::remove_all(stick, ignored);
    }

    // Everything in the scratch folder but the stick itself and the made-up system (which
    // the test changes): the system disk around the stick.
    std::string Around() {
        std::string around;
        size_t at = 0;
        const std::string all = StickListing(dir.Path());
        while (at < all.size()) {
            const size_t end = all.find('\n', at);
            const std::string line = all.substr(at, end - at + 1);
            at = end + 1;
            if (line.rfind("stick", 0) != 0 && line.rfind("system", 0) != 0 &&
                line.rfind("dev/", 0) != 0)
                around += line;
        }
        return around;
    }

private:
    std::string Made(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }
    std::string Write(const std::string& name, const std::string& text) {
        WriteText(dir / name, text);
        return dir / name;
    }
    std::string Script(const std::string& name, const std::string& body) {
        const std::string path = Write(name, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
};

struct sLayout {
    const char* what;
    // Lays the stick out; false when this machine cannot (a skip, not a failure).
    std::function<bool(cLayoutMachine&)> prepare;
    const char* pulledIn;  // the stage at whose start the stick is pulled; null: it stays
};

// Every stage of the job, in its order (CopyWithProgress runs inside CopyImageToDrive).
const char* const kStages[] = {"CheckAndFormatDrive", "ActivatePartition", "CheckFreeSpace",
                               "CopyImageToTemp",     "ProcessUsbIso",     "CopyImageToDrive",
                               "CopyWithProgress",    "RenameLiveMarker",  "InstallBootLoader"};

std::vector<sLayout> Layouts() {
    std::vector<sLayout> layouts = {
        {"a link at brisolt",
         [](cLayoutMachine& m) {
             fs::create_directory_symlink(m.outside + "/target", m.stick + "/brisolt");
             return true;
         },
         nullptr},
        {"a link at brisolt/help",
         [](cLayoutMachine& m) {
             fs::create_directories(m.stick + "/brisolt");
             fs::create_directory_symlink(m.outside + "/target", m.stick + "/brisolt/help");
             return true;
         },
         nullptr},
        {"a link at a file the job writes (brisolt/brisolt.iso)",
         [](cLayoutMachine& m) {
             fs::create_directories(m.stick + "/brisolt");
             fs::create_symlink(m.outside + "/file.txt", m.stick + "/brisolt/brisolt.iso");
             return true;
         },
         nullptr},
        {"a link at the root itself",
         [](cLayoutMachine& m) {
             if (m.IsVolume()) toolprocess::Run({"umount", m.stick});
             fs::remove_all(m.stick);
             fs::create_directory_symlink(m.outside + "/target", m.stick);
             return true;
         },
         nullptr},
        {"a mount on a folder inside the stick",
         [](cLayoutMachine& m) {
             fs::create_directories(m.stick + "/brisolt");
             m.inner.emplace(m.stick + "/brisolt", "1M");
             if (!m.inner->Mounted()) return false;
             WriteText(m.stick + "/brisolt/other.txt", "another volume's");
             return true;
         },
         nullptr},
    };
    for (const char* stage : kStages)
        layouts.push_back({"the stick pulled", [](cLayoutMachine&) { return true; }, stage});
    return layouts;
}

TEST(StickLayouts, TheJobFailsAndNothingOutsideTheStickChanges) {
    if (const std::string missing = liveimage::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    for (const bool asVolume : {true, false}) {
        for (const sLayout& layout : Layouts()) {
            const std::string what =
                std::string(layout.what) +
                (layout.pulledIn ? std::string(" in ") + layout.pulledIn : "") +
                (asVolume ? " (a volume)" : " (a folder)");
            cLayoutMachine m;
            ASSERT_TRUE(m.Prepare(asVolume)) << what;
            if (!layout.prepare(m)) {
                std::printf("skipped (needs root): %s\n", what.c_str());
                continue;
            }
            m.MountStick();
            const std::string around = m.Around();
            const std::string onStick = StickListing(m.stick);
            const std::string disk = ReadText(m.dir / "dev/sdc");

            cRecordingHooks hooks;
            cRecordingProxy proxy;
            proxy.overwriteAnswer = iBrisoltDiskMgr::kAnswerYes;  // the user lets it through
            proxy.processStartedAnswer = 1;
            cScriptedDiskMgr writer;
            writer.real = {kStages, kStages + std::size(kStages)};
            if (layout.pulledIn) writer.actions[layout.pulledIn] = [&m] { m.Pull(); };
            uint8_t stop = 0;
            int32_t detail = 0;
            const uint32_t result =
                writer.CreateUsbDisk(m.image, m.root, 2, &proxy, &detail, &stop);

            EXPECT_TRUE(IsFailure(result)) << what << ": 0x" << std::hex << result;
            EXPECT_EQ(m.Around(), around) << what;
            EXPECT_TRUE(fs::is_empty(m.dir / "tmp")) << what;
            if (layout.pulledIn) {
                bool reached = false;
                for (const std::string& stage : writer.stages)
                    reached = reached || stage.rfind(layout.pulledIn, 0) == 0;
                EXPECT_TRUE(reached) << what << ": the job ended before the stage";
                // The folder is not made again, nor anything in it.
                EXPECT_FALSE(fs::exists(m.stick)) << what;
            } else {
                EXPECT_EQ(StickListing(m.stick), onStick) << what;
                EXPECT_TRUE(ReadText(m.dir / "dev/sdc") == disk) << what << ": the disk changed";
            }
        }
    }
}

}  // namespace
