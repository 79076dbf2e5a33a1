// START runs the job on its own thread: its questions come through real message boxes,
// its progress moves the bar, STOP and closing stop it, and its end brings a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <thread>

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"
#include "tests/ui/DialogFixture.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"

namespace fs = std::filesystem;
using namespace uitest;
using namespace std::chrono_literals;

namespace {

std::string Text(uint32_t id) {
    return std::string(strings::LoadString(id, enUiLanguage::kEnglishUk));
}

std::string Format(uint32_t id, std::initializer_list<std::string_view> args) {
    return strings::FormatString(strings::LoadString(id, enUiLanguage::kEnglishUk), args);
}

const char* const kIdle =
    "start on \"START\", path on, browse on, list on, busy hidden, searching hidden, writing "
    "hidden, progress hidden";
const char* const kSearching =
    "start off \"START\", path off, browse off, list off, busy shown, searching shown, writing "
    "hidden, progress hidden";
// A search during a job: the greyed button keeps its text.
const char* const kSearchingDuringAJob =
    "start off \"STOP\", path off, browse off, list off, busy shown, searching shown, writing "
    "hidden, progress hidden";
const char* const kWritingFirst =
    "start off \"START\", path off, browse off, list off, busy hidden, searching hidden, writing "
    "shown, progress shown";
const char* const kWriting =
    "start on \"STOP\", path off, browse off, list off, busy hidden, searching hidden, writing "
    "shown, progress shown";
const char* const kCancelling =
    "start off \"Cancelling...\", path off, browse off, list off, busy hidden, searching hidden, "
    "writing shown, progress shown";

class JobControl : public ::testing::Test {
protected:
    cEnvOverride locale{"LC_ALL", "en_GB.UTF-8"};
    cFakeMachine machine;
    cSearchGate gate;
    const std::string image = machine.dir / "zel_brisolt_10.iso";
    CQuovaneDlg dialog;
    sControls c{dialog};
    cJobLog log;
    // How each job's writer is set up; runs on the job thread.
    std::function<void(cAskingDiskMgr&)> script;
    std::atomic<int> jobsMade{0};
    std::vector<int> progressSeen;

    // A search held at the gate would keep the dialog from going.
    void TearDown() override { gate.Open(); }

    void SetUp() override {
        SelectUiLanguage();
        WriteText(image, "image");
        dialog.DriveList().SetEnumerator(gate.Enumerator());
        dialog.SetWriterFactory([this] {
            auto writer = std::make_unique<cAskingDiskMgr>();
            // What the copy would have put on the stick, so that a roll-back shows.
            writer->buildStick = [](const cStringObj& root,
                                    cBrisoltDiskMgrImpl::CreatedItems& made) {
                WriteText(root + "liveusb", "live\n");
                made.push_back({root + "liveusb", cBrisoltDiskMgrImpl::actExtractFile});
            };
            if (script) script(*writer);
            ++jobsMade;
            return writer;
        });
        QObject::connect(c.progress, &QProgressBar::valueChanged,
                         [this](int value) { progressSeen.push_back(value); });
        ASSERT_TRUE(OpenIdle(dialog));
        ASSERT_TRUE(ChooseImage(dialog, image));
    }

    bool JobEnded() {
        return WaitUntil([&] { return !dialog.JobRuns(); });
    }

    bool StickEmpty() const { return fs::is_empty(machine.stick); }
};

// A job that waits for STOP, then stops as the writer does.
void WaitForStop(cAskingDiskMgr& writer) {
    writer.duringCopy = [](iBrisoltDiskMgr::UIProxy* proxy, uint8_t* stop) {
        proxy->OnProgress(12);
        while (!StopRequested(stop)) std::this_thread::sleep_for(2ms);
        return kResultCancelled;
    };
}

TEST_F(JobControl, WholeJobAsksThroughMessageBoxesAndSucceeds) {
    script = [this](cAskingDiskMgr& writer) {
        writer.duringCopy = [this](iBrisoltDiskMgr::UIProxy* proxy, uint8_t*) {
            proxy->OnProgress(10);
            log.Add(proxy->AskFormat("/media/STICK/"));
            proxy->OnProgress(30);
            log.Add(proxy->AskFreeSpace(2147483648u, 1073741824u));
            log.Add(proxy->AskOverwrite("brisolt/help/index.html"));
            log.Add(proxy->AskOverwrite("syslinux.cfg"));  // no box: Yes to all before
            proxy->OnProgress(60);
            return kResultOk;
        };
    };
    cBoxAnswerer answerer;
    answerer.Press(QMessageBox::Yes);
    answerer.Press(QMessageBox::Ok);
    answerer.Press(QMessageBox::Yes);
    c.start->click();
    ASSERT_TRUE(JobEnded());

    EXPECT_EQ(log.Answers(), (std::vector<uint32_t>{4, 1, 4, 4}));
    struct sExpected {
        const char* name;
        std::string text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton byDefault;
    };
    const sExpected expected[] = {
        {"questionBox", Format(strings::kAskFormat, {"/media/STICK/", "/media/STICK/"}),
         QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
        {"questionBox", Format(strings::kAskFreeSpace, {"2 GB", "1 GB"}), QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
        {"questionBox", Format(strings::kAskOverwrite, {"brisolt/help/index.html"}),
         QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
        {"messageBox", Text(strings::kJobSucceeded), QMessageBox::Information, QMessageBox::Ok,
         QMessageBox::Ok},
    };
    ASSERT_EQ(answerer.shown.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const sShownBox& box = answerer.shown[i];
        EXPECT_EQ(box.name.toStdString(), expected[i].name) << i;
        EXPECT_EQ(box.text.toStdString(), expected[i].text) << i;
        EXPECT_EQ(box.icon, expected[i].icon) << i;
        EXPECT_EQ(box.buttons, expected[i].buttons) << i;
        EXPECT_EQ(box.defaultButton, expected[i].byDefault) << i;
        EXPECT_EQ(box.title.toStdString(), Text(strings::kProductName)) << i;
    }
    // The bar moved through the job's points in order and went back to 0.
    EXPECT_EQ(progressSeen, (std::vector<int>{3, 10, 30, 60, 100, 0}));
    EXPECT_EQ(StateOf(dialog), kIdle);
    EXPECT_EQ(ReadText(machine.stick + "liveusb"), "live\n");
}

TEST_F(JobControl, OverwriteQuestionAsksAgainAfterNoAndNeverAfterYes) {
    script = [this](cAskingDiskMgr& writer) {
        writer.duringCopy = [this](iBrisoltDiskMgr::UIProxy* proxy, uint8_t*) {
            for (const char* path : {"a", "b", "c", "d"}) log.Add(proxy->AskOverwrite(path));
            return kResultOk;
        };
    };
    cBoxAnswerer answerer;
    answerer.Press(QMessageBox::No);
    answerer.Press(QMessageBox::Yes);
    c.start->click();
    ASSERT_TRUE(JobEnded());
    EXPECT_EQ(log.Answers(), (std::vector<uint32_t>{0, 4, 4, 4}));
    ASSERT_EQ(answerer.shown.size(), 3u);  // two questions, then the success message
    EXPECT_EQ(answerer.shown[1].text.toStdString(), Format(strings::kAskOverwrite, {"b"}));

    // The next job starts with a fresh proxy: it asks again.
    answerer.Do([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    answerer.Press(QMessageBox::Yes);
    script = [this](cAskingDiskMgr& writer) {
        writer.duringCopy = [this](iBrisoltDiskMgr::UIProxy* proxy, uint8_t*) {
            log.Add(proxy->AskFreeSpace(10, 5));
            log.Add(proxy->AskOverwrite("a"));
            return kResultCancelled;
        };
    };
    ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
    c.start->click();
    ASSERT_TRUE(JobEnded());
    EXPECT_EQ(log.Answers(), (std::vector<uint32_t>{0, 4, 4, 4, 2, 4}));
    EXPECT_EQ(answerer.shown.size(), 5u) << "a cancelled job shows no message";
}

// The control table through one job: searching, idle, the first 500 ms, STOP, the stop.
TEST_F(JobControl, ControlsInEveryState) {
    EXPECT_EQ(StateOf(dialog), kIdle);
    script = WaitForStop;
    cBoxAnswerer answerer;
    QElapsedTimer clock;
    clock.start();
    c.start->click();
    EXPECT_EQ(StateOf(dialog), kWritingFirst);
    ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
    EXPECT_GE(clock.elapsed(), 490);
    EXPECT_EQ(StateOf(dialog), kWriting);
    EXPECT_EQ(c.progress->value(), 12);

    QTest::keyClick(c.start, Qt::Key_Space);
    EXPECT_EQ(StateOf(dialog), kCancelling);
    ASSERT_TRUE(JobEnded());
    EXPECT_EQ(StateOf(dialog), kIdle);
    EXPECT_TRUE(answerer.shown.empty()) << "a stopped job shows no message";
    EXPECT_EQ(c.progress->value(), 0);
    EXPECT_TRUE(StickEmpty()) << "the stopped job did not roll back";

    gate.Close();
    dialog.OnVolumesChanged();
    ASSERT_TRUE(WaitUntil([&] { return dialog.DriveList().IsSearching(); }));
    EXPECT_EQ(StateOf(dialog), kSearching);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.DriveList().IsSearching(); }));
    EXPECT_EQ(StateOf(dialog), kIdle);
}

// A job that ends before its 500 ms: the idle state comes first, and the timer then
// leaves START as it is.
TEST_F(JobControl, JobEndingWithinHalfASecond) {
    script = [](cAskingDiskMgr& writer) {
        writer.results["CheckAndFormatDrive"] = kResultCancelled;
    };
    QElapsedTimer clock;
    clock.start();
    c.start->click();
    ASSERT_TRUE(JobEnded());
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(StateOf(dialog), kIdle);
    QTest::qWait(600);
    EXPECT_EQ(StateOf(dialog), kIdle);

    // A failure that quick shows its message, then the idle state.
    script = [](cAskingDiskMgr& writer) { writer.results["CheckAndFormatDrive"] = kResultGeneral; };
    cBoxAnswerer answerer;
    c.start->click();
    ASSERT_TRUE(JobEnded());
    ASSERT_TRUE(WaitUntil([&] { return answerer.shown.size() == 1; }));
    EXPECT_EQ(answerer.shown[0].text.toStdString(), Text(strings::kUnknownError));
    QTest::qWait(600);
    EXPECT_EQ(StateOf(dialog), kIdle);
}

// A volume that comes or goes during a job refreshes the list; the job goes on, its
// STOP stays at hand, and a stop asked before stays asked.
TEST_F(JobControl, DriveEventDuringAJob) {
    std::atomic<bool> release{false};
    script = [&release](cAskingDiskMgr& writer) {
        writer.duringCopy = [&release](iBrisoltDiskMgr::UIProxy* proxy, uint8_t* stop) {
            proxy->OnProgress(20);
            while (!release && !StopRequested(stop)) std::this_thread::sleep_for(2ms);
            if (StopRequested(stop)) return kResultCancelled;
            proxy->OnProgress(80);
            return kResultOk;
        };
    };
    c.start->click();
    ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));

    gate.Close();
    std::thread watcher([&] { dialog.OnVolumesChanged(); });  // as the mount watcher calls
    watcher.join();
    ASSERT_TRUE(WaitUntil([&] { return dialog.DriveList().IsSearching(); }));
    EXPECT_EQ(StateOf(dialog), kSearchingDuringAJob);
    EXPECT_EQ(c.drives->count(), 0);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.DriveList().IsSearching(); }));
    EXPECT_EQ(StateOf(dialog), kWriting);
    EXPECT_EQ(c.drives->count(), 1);
    EXPECT_EQ(c.progress->value(), 20);

    cBoxAnswerer answerer;
    release = true;
    ASSERT_TRUE(JobEnded());
    ASSERT_TRUE(WaitUntil([&] { return answerer.shown.size() == 1; }));
    EXPECT_EQ(answerer.shown[0].text.toStdString(), Text(strings::kJobSucceeded));
    EXPECT_EQ(StateOf(dialog), kIdle);

    // STOP, then a volume event: the job still stops.
    release = false;
    c.start->click();
    ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
    c.start->click();
    EXPECT_EQ(StateOf(dialog), kCancelling);
    dialog.OnVolumesChanged();
    ASSERT_TRUE(JobEnded());
    ASSERT_TRUE(WaitUntil([&] { return StateOf(dialog) == kIdle; }));
    EXPECT_EQ(answerer.shown.size(), 1u) << "the job did not stop";
}

// While a question is on screen the dialog keeps handling drive events.
TEST_F(JobControl, DriveEventWhileAQuestionIsOpen) {
    script = [this](cAskingDiskMgr& writer) {
        writer.duringCopy = [this](iBrisoltDiskMgr::UIProxy* proxy, uint8_t*) {
            log.Add(proxy->AskOverwrite("liveusb"));
            return kResultCancelled;
        };
    };
    std::vector<std::string> statesWhileOpen;
    cBoxAnswerer answerer;
    answerer.Do([&](QMessageBox& box) {
        WaitUntil([&] { return c.start->isEnabled(); });  // past the first 500 ms
        gate.Close();
        dialog.OnVolumesChanged();
        WaitUntil([&] { return dialog.DriveList().IsSearching(); });
        statesWhileOpen.push_back(StateOf(dialog));
        gate.Open();
        WaitUntil([&] { return !dialog.DriveList().IsSearching(); });
        statesWhileOpen.push_back(StateOf(dialog));
        box.button(QMessageBox::Yes)->click();
    });
    c.start->click();
    ASSERT_TRUE(JobEnded());
    EXPECT_EQ(statesWhileOpen, (std::vector<std::string>{kSearchingDuringAJob, kWriting}));
    EXPECT_EQ(log.Answers(), (std::vector<uint32_t>{4}));
}

// Closing the window or Escape during a job asks the job to stop and hides the window;
// the dialog ends only after the job has rolled back.
TEST_F(JobControl, ClosingDuringAJobWaitsForTheRollBack) {
    struct sWay {
        const char* what;
        std::function<void(CQuovaneDlg&)> end;
    };
    const sWay ways[] = {
        {"close", [](CQuovaneDlg& d) { d.close(); }},
        {"Escape", [](CQuovaneDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const sWay& way : ways) {
        CQuovaneDlg own;
        own.DriveList().SetEnumerator(gate.Enumerator());
        std::atomic<bool> leaveSlowly{false};
        own.SetWriterFactory([&leaveSlowly] {
            auto writer = std::make_unique<cAskingDiskMgr>();
            writer->buildStick = [](const cStringObj& root,
                                    cBrisoltDiskMgrImpl::CreatedItems& made) {
                WriteText(root + "liveusb", "live\n");
                made.push_back({root + "liveusb", cBrisoltDiskMgrImpl::actExtractFile});
            };
            writer->duringCopy = [&leaveSlowly](iBrisoltDiskMgr::UIProxy*, uint8_t* stop) {
                while (!StopRequested(stop)) std::this_thread::sleep_for(2ms);
                std::this_thread::sleep_for(200ms);  // a roll-back that takes its time
                leaveSlowly = true;
                return kResultCancelled;
            };
            return writer;
        });
        ASSERT_TRUE(OpenIdle(own)) << way.what;
        ASSERT_TRUE(ChooseImage(own, image)) << way.what;
        QSignalSpy finished(&own, &QDialog::finished);
        cBoxAnswerer answerer;
        sControls(own).start->click();
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(machine.stick + "liveusb"); })) << way.what;

        way.end(own);
        EXPECT_FALSE(own.isVisible()) << way.what;
        EXPECT_EQ(finished.size(), 0) << way.what << ": ended before the job";
        ASSERT_TRUE(WaitUntil([&] { return finished.size() == 1; })) << way.what;
        EXPECT_TRUE(leaveSlowly) << way.what;
        EXPECT_FALSE(own.JobRuns()) << way.what;
        EXPECT_TRUE(StickEmpty()) << way.what;
        EXPECT_TRUE(answerer.shown.empty()) << way.what;
    }
}

// A question on screen when the window closes is answered "no"; the job stops.
TEST_F(JobControl, ClosingWhileAQuestionIsOpen) {
    script = [this](cAskingDiskMgr& writer) {
        writer.duringCopy = [this](iBrisoltDiskMgr::UIProxy* proxy, uint8_t*) {
            log.Add(proxy->AskOverwrite("liveusb"));
            log.Add(proxy->AskFreeSpace(10, 5));  // asked after the stop: declined unseen
            return kResultCancelled;
        };
    };
    QSignalSpy finished(&dialog, &QDialog::finished);
    cBoxAnswerer answerer;
    answerer.Do([&](QMessageBox&) { dialog.close(); });
    c.start->click();
    ASSERT_TRUE(WaitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(log.Answers(), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(answerer.shown.size(), 1u);
    EXPECT_FALSE(dialog.JobRuns());
}

// A dialog that goes away while its job runs stops the job and waits for it.
TEST_F(JobControl, DestroyedDuringAJob) {
    auto own = std::make_unique<CQuovaneDlg>();
    own->DriveList().SetEnumerator(gate.Enumerator());
    own->SetWriterFactory([] {
        auto writer = std::make_unique<cAskingDiskMgr>();
        WaitForStop(*writer);
        return writer;
    });
    ASSERT_TRUE(OpenIdle(*own));
    ASSERT_TRUE(ChooseImage(*own, image));
    sControls(*own).start->click();
    ASSERT_TRUE(own->JobRuns());
    own.reset();
    SUCCEED();
}

}  // namespace
