// Renders the dialog in each state and language, the About box and the message boxes
// to PNG files in the build folder (screenshots/), for people to look at; the README's
// pictures are copies of two of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <filesystem>
#include <thread>

#include "common/UiLanguage.h"
#include "tests/ui/DialogFixture.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"

namespace fs = std::filesystem;
using namespace uitest;
using namespace std::chrono_literals;

namespace {

// One language to render: tag prefixes the file names, and locale is the LC_ALL value set for that
// pass.
struct sLanguage {
    const char* tag;
    const char* locale;
};

const sLanguage kLanguages[] = {
    {"en", "en_GB.UTF-8"}, {"de", "de_DE.UTF-8"}, {"fr", "fr_FR.UTF-8"}, {"ru", "ru_RU.UTF-8"}};

// Mount root of the fake drive, and also the path that the format question names.
const char* const kRoot = "/media/alex/RESCUE/";

class Pictures : public ::testing::Test {
protected:
    cFakeMachine machine;
    cSearchGate gate;
    // A fixed place, so that the path box shows the same path on every run.
    const std::string downloads = "/tmp/quovane-pictures/Downloads";
    const std::string image = downloads + "/zel_brisolt_10.iso";
    // Output folder, fixed at build time by the QUOVANE_PICTURE_DIR macro; SetUp creates it if it
    // is missing.
    const QString folder = QStringLiteral(QUOVANE_PICTURE_DIR);

    void SetUp() override {
        fs::create_directories(downloads);
        WriteText(image, "image");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override {
        gate.Open();
        std::error_code ignored;
        // The error_code overload keeps a missing folder from throwing during teardown.
        fs::remove_all("/tmp/quovane-pictures", ignored);
    }

    // Grabs the widget as it is painted now and writes name.png to the output folder. It returns
    // false if the file cannot be written.
    bool Save(QWidget& widget, const std::string& name) {
        return widget.grab().save(folder + QLatin1Char('/') + QString::fromStdString(name) +
                                  QStringLiteral(".png"));
    }
};

TEST_F(Pictures, EveryStateAndBoxInEveryLanguage) {
    const cVector<CRemovableDrive> drives = {
        {1, kRoot, "Generic ", "Flash Disk      ", 8053063680}};
    for (const sLanguage& language : kLanguages) {
        // Marks every failure with the language pass it happened in.
        SCOPED_TRACE(language.tag);
        const std::string tag = language.tag;
        cEnvOverride lcAll{"LC_ALL", language.locale};
        SelectUiLanguage();

        CQuovaneDlg dialog;
        dialog.DriveList().SetEnumerator(gate.Enumerator(drives));
        // The factory lambda holds job by reference, so switching job later changes what the next
        // START's writer does.
        enum class enJob { kUntilStopped, kQuestions } job = enJob::kUntilStopped;
        dialog.SetWriterFactory([&job] {
            auto writer = std::make_unique<cAskingDiskMgr>();
            // kUntilStopped reports 42 and then waits for the stop flag, returning
            // kResultCancelled. kQuestions asks the format, free-space and overwrite questions,
            // then ends with kResultRebuildFailed, which brings the error message.
            writer->duringCopy = [&job](iBrisoltDiskMgr::UIProxy* proxy, uint8_t* stop) {
                if (job == enJob::kQuestions) {
                    proxy->AskFormat(kRoot);
                    proxy->AskFreeSpace(1610612736, 524288000);
                    proxy->AskOverwrite("brisolt/help/index.html");
                    return kResultRebuildFailed;
                }
                proxy->OnProgress(42);
                while (!StopRequested(stop)) std::this_thread::sleep_for(2ms);
                return kResultCancelled;
            };
            return writer;
        });
        // Holding the gate keeps the dialog searching long enough to capture that state.
        gate.Close();
        dialog.show();
        const sControls c(dialog);
        ASSERT_TRUE(WaitUntil([&] { return c.busy->isVisible(); }));
        EXPECT_TRUE(Save(dialog, tag + "-searching"));
        gate.Open();
        ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
        ASSERT_TRUE(ChooseImage(dialog, image));
        EXPECT_TRUE(Save(dialog, tag + "-idle"));

        cBoxAnswerer answerer;
        c.start->click();
        // One picture is taken as soon as the fake writer's 42 shows, and another once START is
        // enabled again during the job.
        ASSERT_TRUE(WaitUntil([&] { return c.progress->value() == 42; }));
        EXPECT_TRUE(Save(dialog, tag + "-writing-first"));
        ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
        EXPECT_TRUE(Save(dialog, tag + "-writing"));
        // This click on START comes while the job runs and asks the job to stop. The fake writer's
        // loop then ends on the stop flag.
        c.start->click();
        EXPECT_TRUE(Save(dialog, tag + "-cancelling"));
        ASSERT_TRUE(WaitUntil([&] { return !dialog.JobRuns(); }));

        // The questions, and the message of a failed job.
        job = enJob::kQuestions;
        for (const char* name :
             {"question-format", "question-free-space", "question-overwrite", "message-error"})
            answerer.Do([this, tag, name](QMessageBox& box) {
                EXPECT_TRUE(Save(box, tag + "-" + name));
                box.buttons().first()->click();
            });
        ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
        c.start->click();
        // Waits both for the job to end and for all four boxes, three questions and the error
        // message, to have been shown.
        ASSERT_TRUE(WaitUntil([&] { return !dialog.JobRuns() && answerer.shown.size() == 4; }));

        // The About box.
        QTimer::singleShot(0, [&] {
            WaitUntil([] { return QApplication::activeModalWidget() != nullptr; });
            QWidget* about = QApplication::activeModalWidget();
            ASSERT_NE(about, nullptr);
            EXPECT_TRUE(Save(*about, tag + "-about"));
            about->close();
        });
        // Opens the About box modally. The timer queued above saves and closes the box, which lets
        // this call return.
        dialog.OnSysCommand(CQuovaneDlg::kIdmAboutBox);
    }
}

}  // namespace
