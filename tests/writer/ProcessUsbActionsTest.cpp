/*
 * Drives cBrisoltDiskMgrImpl::ProcessUsbActions against a tool that logs each callback as a text
 * line and answers from per-row scripts, then compares the logs with expected sequences. The walk
 * calls OnOpen, then for each table row its handler followed by OnActionDone, then OnFinish, and
 * ends with OnCleanup. The tests check where a cancel flag, a failed open, a failing or undone
 * row, a finish result or a row without a handler cuts that sequence short, and which result comes
 * back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/ScratchDir.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {

using Row = cBrisoltDiskMgrImpl::ActionRow;

// A tool that writes down each call and answers from a script keyed by the row's name.
class cRecordingTool : public cBrisoltDiskMgrImpl::IProcessUsbTool {
public:
    // Each callback appends one line, so tests compare the whole order, cleanup included.
    std::vector<std::string> calls;
    bool opens = true;
    bool cancelled = false;
    uint32_t finishResult = 0;
    std::map<std::string, uint32_t> results;  // row name -> result; default 0
    std::map<std::string, bool> notDone;      // row names left undone
    // Runs with the row name before done is set, so a test can flip cancelled in the middle of a
    // row.
    std::function<void(const std::string&)> onRow;

    uint32_t OnActionDone(const Row& row) override {
        calls.push_back(std::string("done ") + row.name);
        return kResultGeneral;  // ignored by the walk
    }
    uint32_t OnFinish() override {
        calls.push_back("finish");
        return finishResult;
    }
    void OnCleanup() override { calls.push_back("cleanup"); }
    uint32_t OnCopyFromProduct(const Row& row, const cStringObj& source,
                               const cStringObj& destination, bool& done) override {
        calls.push_back("copy " + source + " -> " + destination);
        return Answer(row, done);
    }
    uint32_t OnExtractFile(const Row& row, const cStringObj& destination, bool& done) override {
        calls.push_back("file " + destination);
        return Answer(row, done);
    }
    uint32_t OnExtractDir(const Row& row, const cStringObj& destination, bool& done) override {
        calls.push_back("dir " + destination);
        return Answer(row, done);
    }
    bool IsCancelled() override { return cancelled; }
    uint32_t OnPatchRootHd(const Row& row, bool& done) override {
        calls.push_back(std::string("patch ") + row.name);
        return Answer(row, done);
    }
    bool OnOpen() override {
        calls.push_back("open");
        return opens;
    }

private:
    // Shared by every handler. It fails the test if the walk did not pass done as false, runs
    // onRow, marks the row done unless notDone lists it, and returns the scripted result or 0.
    uint32_t Answer(const Row& row, bool& done) {
        EXPECT_FALSE(done) << "done must start false for " << row.name;
        if (onRow) onRow(row.name);
        done = !notDone.count(row.name);
        auto it = results.find(row.name);
        return it == results.end() ? 0 : it->second;
    }
};

class ProcessUsbActions : public ::testing::Test {
protected:
    cScratchDir product;
    // Points the product folder at the scratch directory, so copy rows read from product.Path() as
    // FullWalk expects.
    cEnvOverride productDir{"QUOVANE_PRODUCT_DIR", product.Path()};
    cBrisoltDiskMgrImpl writer;
    cRecordingTool tool;

    // Expected log for the built-in table. Rows such as image.squashfs and brisolt log only their
    // done line, with no handler call, and each handler row's done follows its handler.
    std::vector<std::string> FullWalk(const std::string& root) {
        const std::string p = product.Path();
        return {"open",
                "file " + root + "/livecd",
                "done livecd",
                "done image.squashfs",
                "dir " + root + "/brisolt/help",
                "done brisolt/help",
                "done brisolt",
                "patch boot/grub/cfg/boot_from_hard.cfg",
                "done boot/grub/cfg/boot_from_hard.cfg",
                "copy " + p + "/grub.exe -> " + root + "/brisolt/grub.exe",
                "done grub.exe",
                "copy " + p + "/syslinux.cfg -> " + root + "/syslinux.cfg",
                "done syslinux.cfg",
                "finish",
                "cleanup"};
    }
};

TEST_F(ProcessUsbActions, WalksEveryRowThenFinishesAndCleansUp) {
    // Trailing slashes are folded, so all three roots give destinations under /media/stick with no
    // doubled separator.
    for (const char* root : {"/media/stick/", "/media/stick", "/media/stick//"}) {
        cRecordingTool fresh;
        fresh.finishResult = 0;
        EXPECT_EQ(writer.ProcessUsbActions(root, fresh), kResultOk) << root;
        EXPECT_EQ(fresh.calls, FullWalk("/media/stick")) << root;
    }
    // A non-zero OnFinish result becomes the walk's result, yet cleanup still runs last.
    tool.finishResult = kResultRebuildFailed;
    EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", tool), kResultRebuildFailed);
    EXPECT_EQ(tool.calls.back(), "cleanup");
}

TEST_F(ProcessUsbActions, StopBeforeOrAtOpenTouchesNothingElse) {
    // A cancel seen before opening returns kResultCancelled without calling OnOpen or OnCleanup. A
    // failed open likewise skips cleanup.
    tool.cancelled = true;
    EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", tool), kResultCancelled);
    EXPECT_TRUE(tool.calls.empty());

    cRecordingTool closed;
    closed.opens = false;
    EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", closed), kResultOpenImageFailed);
    EXPECT_EQ(closed.calls, std::vector<std::string>{"open"});
}

TEST_F(ProcessUsbActions, StopDuringRowEndsAfterThatRow) {
    // The cancel lands inside the brisolt/help handler. That row still gets its done call, then
    // the walk stops before the next row and before OnFinish.
    tool.onRow = [this](const std::string& name) {
        if (name == "brisolt/help") tool.cancelled = true;
    };
    EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", tool), kResultCancelled);
    const std::vector<std::string> expected = {"open",
                                               "file /media/stick/livecd",
                                               "done livecd",
                                               "done image.squashfs",
                                               "dir /media/stick/brisolt/help",
                                               "done brisolt/help",
                                               "cleanup"};
    EXPECT_EQ(tool.calls, expected);
}

TEST_F(ProcessUsbActions, FailedOrUndoneRowEndsTheWalk) {
    struct sCase {
        const char* row;
        uint32_t result;
        bool done;
        uint32_t walkResult;
        size_t callsBeforeCleanup;
    };
    // callsBeforeCleanup counts from open. For livecd that is open plus the file call, so a failed
    // or undone row logs no done line. An undone row with result 0 becomes kResultGeneral, while
    // the positive result 3 lets the walk reach finish and return 0.
    const sCase cases[] = {
        {"livecd", kResultCancelled, false, kResultCancelled, 2},
        {"livecd", kResultNotFound, true, kResultNotFound, 2},  // a failure counts even when done
        {"livecd", 0, false, kResultGeneral, 2},
        {"grub.exe", kResultExists, true, kResultExists, 10},
        {"syslinux.cfg", 0, false, kResultGeneral, 12},
        {"boot/grub/cfg/boot_from_hard.cfg", 3, true, 0, 14},  // positive results go on
    };
    for (const auto& c : cases) {
        cRecordingTool t;
        t.results[c.row] = c.result;
        if (!c.done) t.notDone[c.row] = true;
        EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", t), c.walkResult) << c.row;
        ASSERT_EQ(t.calls.size(), c.callsBeforeCleanup + 1) << c.row;
        EXPECT_EQ(t.calls.back(), "cleanup") << c.row;
        const bool finished = std::find(t.calls.begin(), t.calls.end(), "finish") != t.calls.end();
        // finish appears exactly when IsFailure says the walk result is not a failure.
        EXPECT_EQ(finished, !IsFailure(c.walkResult)) << c.row;
    }
}

TEST_F(ProcessUsbActions, StopSeenAfterFinish) {
    tool.onRow = [](const std::string&) {};
    // Cancelling from inside OnFinish still turns the result into kResultCancelled, and it adds no
    // calls beyond the full walk.
    struct cCancelOnFinish : cRecordingTool {
        uint32_t OnFinish() override {
            cancelled = true;
            return cRecordingTool::OnFinish();
        }
    } t;
    EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", t), kResultCancelled);
    EXPECT_EQ(t.calls.size(), FullWalk("/media/stick").size());
    EXPECT_EQ(t.calls.back(), "cleanup");
}

TEST_F(ProcessUsbActions, RowsWithoutHandlerFail) {
    for (uint32_t action : {3u, 9u}) {
        // Custom table whose middle row has an action with no handler. Row a's remove completes,
        // row b fails with kResultGeneral and logs no done, and row c is never reached.
        const Row table[] = {{"a", cBrisoltDiskMgrImpl::actRemoveFile, nullptr},
                             {"b", static_cast<cBrisoltDiskMgrImpl::enAction>(action), nullptr},
                             {"c", cBrisoltDiskMgrImpl::actRemoveFile, nullptr}};
        cRecordingTool t;
        EXPECT_EQ(writer.ProcessUsbActions("/media/stick/", t, table), kResultGeneral) << action;
        const std::vector<std::string> expected = {"open", "done a", "cleanup"};
        EXPECT_EQ(t.calls, expected) << action;
    }
}

}  // namespace
