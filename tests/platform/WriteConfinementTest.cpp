// Writes beneath a stick's root: symbolic links, mount crossings and ".." are refused
// on every component, and a confined thread writes only to the stick and the
// temporary directory.
#include "platform/WriteConfinement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "common/Win32Error.h"
#include "platform/CopyFile.h"
#include "platform/FileOps.h"
#include "platform/FileStatus.h"
#include "platform/OpenBeneath.h"
#include "tests/platform/ScratchDir.h"
#include "tests/platform/TmpfsMount.h"

namespace fs = std::filesystem;

namespace {

// A stick folder "stick" holding a folder, a file and links that lead out of it, and
// a folder "outside" beside it that no confined write may touch.
class cStickLayout {
public:
    // Declared first because members are initialised in declaration order, and stick and outside
    // are built from dir's path.
    cScratchDir dir;
    const std::string stick = dir / "stick";
    const std::string outside = dir / "outside";

    cStickLayout() {
        fs::create_directories(stick + "/brisolt");
        fs::create_directories(outside + "/help");
        WriteText(stick + "/brisolt/file", "stick");
        WriteText(outside + "/file", "outside");
        fs::create_directory_symlink(outside, stick + "/linkdir");
        fs::create_symlink(outside + "/file", stick + "/brisolt/linkfile");
        // From stick/brisolt/up, "../.." reaches the scratch folder, so up/outside/file names
        // outside/file.
        fs::create_directory_symlink("../..", stick + "/brisolt/up");
    }

    // Every file below outside with its contents, to show that nothing changed there.
    std::string OutsideListing() const {
        std::vector<std::string> lines;
        // The iterator does not follow links by default, so links inside outside are not listed
        // twice; folders show as "/". Sorting makes the listing independent of directory order.
        for (const auto& entry : fs::recursive_directory_iterator(outside))
            lines.push_back(entry.path().string() + "=" +
                            (entry.is_regular_file() ? ReadText(entry.path()) : "/"));
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }

    platform::cStickRoot Root() const {
        struct stat info {};
        ::stat(stick.c_str(), &info);
        platform::cStickRoot root;
        // Opens the stick with its own device numbers so the check passes. EXPECT is used here
        // because ASSERT cannot return from a function that returns a value.
        EXPECT_EQ(root.Open(stick + "/", ::major(info.st_dev), ::minor(info.st_dev)), 0u);
        return root;
    }
};

TEST(OpenBeneath, RefusesLinksDotDotAndLeadingSlashOnEveryComponent) {
    cStickLayout layout;
    // The root descriptor is opened directly, without cStickRoot, so only OpenBeneath's own checks
    // are tested.
    const platform::cFd root(::open(layout.stick.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(root);
    struct sCase {
        const char* rel;
        int flags;
        bool opens;
    };
    // An empty path opens the root itself, and a doubled slash is accepted. A link on any
    // component is refused, and so are "." and "..", even where they would resolve back inside the
    // stick.
    const sCase cases[] = {
        {"brisolt/file", O_RDONLY, true},
        {"", O_RDONLY | O_DIRECTORY, true},
        {"brisolt//file", O_RDONLY, true},
        {"brisolt/new", O_WRONLY | O_CREAT | O_EXCL, true},
        {"linkdir/file", O_RDONLY, false},
        {"linkdir", O_PATH | O_DIRECTORY, false},
        {"brisolt", O_PATH | O_DIRECTORY, true},
        {"linkdir/made", O_WRONLY | O_CREAT, false},
        {"brisolt/linkfile", O_WRONLY | O_TRUNC, false},
        {"brisolt/linkfile", O_WRONLY | O_CREAT, false},
        {"brisolt/up/outside/file", O_RDONLY, false},
        {"brisolt/../brisolt/file", O_RDONLY, false},
        {"./brisolt/file", O_RDONLY, false},
        {"/etc/passwd", O_RDONLY, false},
    };
    // Both methods must give the same answer for every case.
    for (platform::enBeneath how : {platform::enBeneath::kOpenat2, platform::enBeneath::kWalk}) {
        for (const sCase& c : cases) {
            uint32_t error = 0;
            const platform::cFd file =
                platform::OpenBeneath(root, c.rel, c.flags, 0644, error, how);
            EXPECT_EQ(static_cast<bool>(file), c.opens)
                << c.rel << (how == platform::enBeneath::kWalk ? " (walk)" : " (openat2)");
            if (!c.opens) {
                // Each refusal must set an error code.
                EXPECT_NE(error, 0u) << c.rel;
            }
        }
        // Removed so that the O_EXCL create succeeds again on the next pass.
        fs::remove(layout.stick + "/brisolt/new");
    }
    EXPECT_EQ(ReadText(layout.outside + "/file"), "outside");
    EXPECT_FALSE(fs::exists(layout.outside + "/made"));
}

TEST(OpenBeneath, RefusesToCrossIntoAMountInsideTheStick) {
    cStickLayout layout;
    // A 1 MB tmpfs mounted inside the stick; the walk must not cross into it.
    cTmpfsMount inner(layout.stick + "/brisolt/help", "1M");
    if (!inner.Mounted()) GTEST_SKIP() << "mounting needs root";
    const platform::cFd root(::open(layout.stick.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (platform::enBeneath how : {platform::enBeneath::kOpenat2, platform::enBeneath::kWalk}) {
        uint32_t error = 0;
        EXPECT_FALSE(
            platform::OpenBeneath(root, "brisolt/help/page", O_WRONLY | O_CREAT, 0644, error, how));
        // Crossing the mount is refused as access-denied, and the final check shows nothing was
        // created on it.
        EXPECT_EQ(error, win32::kAccessDenied);
        EXPECT_FALSE(platform::OpenBeneath(root, "brisolt/help", O_RDONLY, 0, error, how));
    }
    EXPECT_TRUE(fs::is_empty(layout.stick + "/brisolt/help"));
}

TEST(StickRoot, OpensOnlyTheFolderOnTheListedVolume) {
    cStickLayout layout;
    struct stat info {};
    ASSERT_EQ(::stat(layout.stick.c_str(), &info), 0);
    const uint32_t major = ::major(info.st_dev), minor = ::minor(info.st_dev);
    platform::cStickRoot root;
    // A folder on another device is refused as not ready, and the root stays closed.
    EXPECT_EQ(root.Open(layout.stick, major, minor + 1), win32::kNotReady);
    EXPECT_FALSE(root.IsOpen());
    // The root itself may not be a link.
    EXPECT_EQ(root.Open(layout.stick + "/linkdir", major, minor), win32::kAccessDenied);
    EXPECT_EQ(root.Open(layout.stick + "/missing", major, minor), win32::kFileNotFound);
    // A missing root is reported, not created.
    EXPECT_FALSE(fs::exists(layout.stick + "/missing"));
    EXPECT_EQ(root.Open(layout.stick + "/", major, minor), 0u);
    // The stored path drops the trailing slash that was given.
    EXPECT_EQ(root.Path(), layout.stick);
}

TEST(WriteConfinement, EveryWriteLandsBeneathTheRootOrFails) {
    cStickLayout layout;
    cScratchDir temp;
    // TMPDIR points at a scratch folder so that the temporary files this test allows land
    // somewhere known.
    cEnvOverride tmpdir("TMPDIR", temp.Path());
    const std::string before = layout.OutsideListing();
    const std::string& s = layout.stick;
    const platform::cStickRoot root = layout.Root();
    // Confinement holds for the calling thread while this object lives; the last test shows other
    // threads stay free.
    const platform::cWriteConfinement confined(root);

    // On the stick, as without confinement.
    EXPECT_EQ(platform::MakeDirectory(s + "/brisolt/help"), 0u);
    EXPECT_EQ(platform::MakeDirectory(s + "/brisolt/help"), win32::kFileExists);
    EXPECT_EQ(platform::CopyFile(s + "/brisolt/file", s + "/brisolt/help/copy", false), 0u);
    EXPECT_EQ(platform::MoveFile(s + "/brisolt/help/copy", s + "/moved", false), 0u);
    EXPECT_EQ(platform::DeleteFile(s + "/moved", false), 0u);
    EXPECT_EQ(platform::RemoveDirectory(s + "/brisolt/help"), 0u);
    uint64_t available = 0;
    EXPECT_EQ(platform::FreeSpace(s + "/", available), 0u);
    EXPECT_EQ(platform::SyncFileSystem(s + "/"), 0u);
    // The root and what lies above it are there already and never made or removed.
    EXPECT_EQ(platform::MakeDirectory(s), win32::kFileExists);
    EXPECT_EQ(platform::MakeDirectory(layout.dir.Path()), win32::kFileExists);
    EXPECT_EQ(platform::MakeDirectory("/"), win32::kFileExists);
    EXPECT_NE(platform::RemoveDirectory(s), 0u);
    // Files of the temporary directory may be made and written.
    std::string tempFile;
    // Temporary files may be made and written, but the refused cases below show that a folder in
    // TMPDIR may not.
    ASSERT_EQ(platform::MakeTempFile(tempFile), 0u);
    EXPECT_EQ(platform::CopyFile(s + "/brisolt/file", tempFile, true), 0u);
    EXPECT_EQ(platform::DeleteFile(tempFile, false), 0u);

    struct sCase {
        const char* what;
        std::function<uint32_t()> write;
    };
    const std::string o = layout.outside;
    const sCase refused[] = {
        {"folder through a link", [&] { return platform::MakeDirectory(s + "/linkdir/new"); }},
        {"a link where a folder would be", [&] { return platform::MakeDirectory(s + "/linkdir"); }},
        {"copy through a linked folder",
         [&] { return platform::CopyFile(s + "/brisolt/file", s + "/linkdir/copy", false); }},
        {"copy over a link",
         [&] { return platform::CopyFile(s + "/brisolt/file", s + "/brisolt/linkfile", true); }},
        {"copy up and out",
         [&] {
             return platform::CopyFile(s + "/brisolt/file", s + "/brisolt/up/outside/x", false);
         }},
        {"copy with ..",
         [&] {
             return platform::CopyFile(s + "/brisolt/file", s + "/brisolt/../../outside/x", false);
         }},
        {"delete through a link", [&] { return platform::DeleteFile(s + "/linkdir/file", false); }},
        {"move out", [&] { return platform::MoveFile(s + "/brisolt/file", o + "/moved", false); }},
        {"move in over through a link",
         [&] { return platform::MoveFile(s + "/brisolt/file", s + "/linkdir/file", true); }},
        {"folder elsewhere", [&] { return platform::MakeDirectory(o + "/new"); }},
        {"delete elsewhere", [&] { return platform::DeleteFile(o + "/file", false); }},
        {"copy elsewhere",
         [&] { return platform::CopyFile(s + "/brisolt/file", o + "/help/copy", false); }},
        {"remove a folder elsewhere", [&] { return platform::RemoveDirectory(o + "/help"); }},
        {"a folder of the temporary directory",
         [&] { return platform::MakeDirectory(temp / "sub"); }},
        {"open for writing elsewhere",
         [&] {
             uint32_t error = 0;
             platform::OpenFile(o + "/file", platform::enOpenMode::kReadWrite, error);
             return error;
         }},
    };
    // Each write outside the stick, or through a link, must return a non-zero code.
    for (const sCase& c : refused) EXPECT_NE(c.write(), 0u) << c.what;
    // Nothing below outside changed, and the failed move left its source on the stick.
    EXPECT_EQ(layout.OutsideListing(), before);
    EXPECT_TRUE(fs::exists(s + "/brisolt/file"));
    EXPECT_FALSE(fs::exists(temp / "sub"));

    // Reads elsewhere stay free; queries on the stick do not follow its links.
    uint32_t error = 0;
    // Confinement covers writes only; opening for reading elsewhere still works.
    EXPECT_TRUE(platform::OpenFile(o + "/file", platform::enOpenMode::kRead, error));
    EXPECT_TRUE(platform::IsSymbolicLink(s + "/brisolt/linkfile"));
    // IsDirectory looks at the link itself, so a link to a folder is not a folder.
    EXPECT_FALSE(platform::IsDirectory(s + "/linkdir"));
    EXPECT_FALSE(platform::PathExists(s + "/linkdir/file"));
    EXPECT_TRUE(platform::IsDirectory(s));
}

TEST(WriteConfinement, ARootThatWentAwayTakesNoMoreWritesAndIsNotMadeAgain) {
    cStickLayout layout;
    const std::string& s = layout.stick;
    const platform::cStickRoot root = layout.Root();
    const platform::cWriteConfinement confined(root);
    // The opened root is removed after confinement began.
    fs::remove_all(s);
    // With its root gone, writes beneath the old path fail, and the root is not made again.
    EXPECT_NE(platform::MakeDirectory(s + "/brisolt"), 0u);
    uint32_t error = 0;
    EXPECT_FALSE(platform::OpenFile(s + "/livecd", platform::enOpenMode::kCreateExclusive, error));
    // The folder comes back, as a desktop may make it again: still nothing lands there.
    fs::create_directories(s);
    EXPECT_NE(platform::MakeDirectory(s + "/brisolt"), 0u);
    EXPECT_TRUE(fs::is_empty(s));
}

TEST(WriteConfinement, OtherThreadsAndTheTimeAfterAreFree) {
    cStickLayout layout;
    const std::string target = layout.outside + "/free";
    {
        const platform::cStickRoot root = layout.Root();
        const platform::cWriteConfinement confined(root);
        EXPECT_NE(platform::MakeDirectory(target), 0u);
        // A thread of its own is not confined and may write outside.
        std::thread other([&] { EXPECT_EQ(platform::MakeDirectory(target), 0u); });
        other.join();
        // This thread is still confined, so removing outside the stick is access-denied.
        EXPECT_EQ(platform::RemoveDirectory(target), win32::kAccessDenied);
    }
    // Once confined is destroyed, the same thread may write anywhere again.
    EXPECT_EQ(platform::RemoveDirectory(target), 0u);
}

}  // namespace
