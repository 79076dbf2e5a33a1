/*
 * Tests the stage that renames the stick's livecd marker to liveusb. The rename goes through the
 * move hook, is reported as progress 97, and is added to the created-items list only when it made
 * a new file. Cases cover consent to replace an earlier liveusb, a missing marker and a missing
 * move hook.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/ScratchDir.h"
#include "tests/writer/RecordingHooks.h"
#include "tests/writer/RecordingProxy.h"
#include "tests/writer/cScriptedDiskMgr.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;

namespace {

class RenameLiveMarker : public ::testing::Test {
protected:
    cScratchDir stick;
    cRecordingHooks hooks;
    cRecordingProxy proxy;
    cStageAccess writer;
    cBrisoltDiskMgrImpl::CreatedItems created;
    std::string root = stick.Path() + "/";
};

TEST_F(RenameLiveMarker, RenamesAndLists) {
    WriteText(stick / "livecd", "marker");
    EXPECT_EQ(writer.RenameLiveMarker(root, &proxy, created), kResultOk);
    EXPECT_EQ(ReadText(stick / "liveusb"), "marker");
    EXPECT_FALSE(fs::exists(stick / "livecd"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].first, stick / "liveusb");
    // The new liveusb is listed under actCopyFromProduct, so a roll-back removes it.
    EXPECT_EQ(created[0].second, cBrisoltDiskMgrImpl::actCopyFromProduct);
    EXPECT_EQ(proxy.progress, std::vector<int32_t>{97});
}

TEST_F(RenameLiveMarker, EarlierMarkerReplacedOnlyWithConsent) {
    struct sCase {
        uint32_t answer;
        bool withProxy;
        uint32_t result;
    };
    // Only kAnswerYes replaces. kAnswerOk and a missing proxy both keep the earlier marker and
    // return kResultExists; with no proxy, no question is asked.
    const sCase cases[] = {{iBrisoltDiskMgr::kAnswerYes, true, kResultOk},
                           {iBrisoltDiskMgr::kAnswerOk, true, kResultExists},
                           {0, false, kResultExists}};
    for (const auto& c : cases) {
        // Written again each round because a replacing case moves livecd away.
        WriteText(stick / "livecd", "new");
        WriteText(stick / "liveusb", "earlier");
        cRecordingProxy ui;
        ui.overwriteAnswer = c.answer;
        cBrisoltDiskMgrImpl::CreatedItems items;
        EXPECT_EQ(writer.RenameLiveMarker(root, c.withProxy ? &ui : nullptr, items), c.result)
            << c.answer;
        const bool replaced = c.result == kResultOk;
        EXPECT_EQ(ReadText(stick / "liveusb"), replaced ? "new" : "earlier");
        EXPECT_EQ(fs::exists(stick / "livecd"), !replaced);
        EXPECT_TRUE(items.empty());  // the stick's own marker is never the roll-back's
        EXPECT_EQ(ui.questions.size(), c.withProxy ? 1u : 0u);
        // Progress 97 is reported only after an actual rename.
        EXPECT_EQ(ui.progress.size(), replaced ? 1u : 0u);
    }
}

TEST_F(RenameLiveMarker, MissingMarkerOrHook) {
    EXPECT_EQ(writer.RenameLiveMarker(root, &proxy, created), kResultNotFound);
    EXPECT_TRUE(created.empty());

    // Copies the recording table without its move hook. The fixture's hooks destructor later
    // reinstalls the table that was saved before it.
    sHookTable noMove = hooks.Table();
    noMove.HookMoveFile = nullptr;
    InstallHooks(noMove);
    WriteText(stick / "livecd", "marker");
    EXPECT_EQ(writer.RenameLiveMarker(root, &proxy, created), kResultGeneral);
    EXPECT_TRUE(fs::exists(stick / "livecd"));
}

}  // namespace
