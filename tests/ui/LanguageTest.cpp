// The dialog speaks the system's language: every text of the window and every message
// and question, from the dialog's thread and from the job thread alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <thread>

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"
#include "tests/ui/DialogFixture.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/StopFlag.h"

using namespace uitest;
using namespace std::chrono_literals;

namespace {

// Pairs an LC_ALL value with the UI language that SelectUiLanguage must pick for it.
struct sLocale {
    const char* name;
    enUiLanguage language;
};

// Two German regions map to one language, and uk_UA and en_US both map to English (UK).
const sLocale kLocales[] = {
    {"de_DE.UTF-8", enUiLanguage::kGerman},    {"de_CH.UTF-8", enUiLanguage::kGerman},
    {"fr_CA.UTF-8", enUiLanguage::kFrench},    {"ru_RU.UTF-8", enUiLanguage::kRussian},
    {"uk_UA.UTF-8", enUiLanguage::kEnglishUk}, {"en_US.UTF-8", enUiLanguage::kEnglishUk},
};

// How a job ends, and the message it brings.
struct sEnding {
    uint32_t result;
    // The detail code the scripted drive check leaves beside its result; 0 leaves the caller's
    // detail untouched.
    int32_t detail;
    uint32_t message;  // 0: the code's own text (120)
};

// kResultOk still carries a detail and must bring the success message; kResultRebuildFailed has no
// text of its own, so the test expects kErrorCode filled with the result in hex.
const sEnding kEndings[] = {
    {kResultOk, 1105, strings::kJobSucceeded},
    {kResultNotFound, 1105, strings::kMissingFileOrDamagedImage},
    {kResultDiskFull, 1105, strings::kFormatFailed},
    {kResultGeneral, 0, strings::kUnknownError},
    {kResultAccessDenied, 0, strings::kAccessDenied},
    {kResultRebuildFailed, 0, 0},
};

class Languages : public ::testing::Test {
protected:
    cFakeMachine machine;
    cSearchGate gate;
    const std::string image = machine.dir / "zel_brisolt_10.iso";

    void SetUp() override { WriteText(image, "image"); }
    // Opening the gate releases a search still held when a test stops early, so its dialog can go.
    void TearDown() override { gate.Open(); }
};

QString Text(uint32_t id, enUiLanguage language) {
    return QString::fromStdString(std::string(strings::LoadString(id, language)));
}

// Every text of the window fits its control in language, and the writing line ends
// before the bar begins.
void ExpectTextsFit(CQuovaneDlg& dialog, enUiLanguage language) {
    const sControls c(dialog);
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // Only word-wrapped labels with text are measured: the height the text needs at the
        // label's current width must not exceed the label's height.
        if (!label->wordWrap() || label->text().isEmpty()) continue;
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << label->objectName().toStdString();
    }
    // horizontalAdvance in the widget's own font gives the text's drawn width in pixels.
    auto textWidth = [](QWidget* widget, const QString& text) {
        return QFontMetrics(widget->font()).horizontalAdvance(text);
    };
    // All three texts the start button can show are measured against its current width plus 4
    // pixels of room, though only START is displayed now.
    for (uint32_t id : {strings::kStart, strings::kStop, strings::kCancelling})
        EXPECT_LE(textWidth(c.start, Text(id, language)) + 4, c.start->width()) << id;
    EXPECT_LE(textWidth(c.browse, c.browse->text()) + 4, c.browse->width());
    // The writing line must end strictly left of the bar; the searching line must end within the
    // dialog's width.
    EXPECT_LT(c.writing->x() + textWidth(c.writing, c.writing->text()), c.progress->x());
    EXPECT_LE(c.searching->x() + textWidth(c.searching, c.searching->text()), dialog.width());
}

TEST_F(Languages, EveryTextInTheSystemsLanguage) {
    for (const sLocale& locale : kLocales) {
        SCOPED_TRACE(locale.name);
        cEnvOverride lcAll{"LC_ALL", locale.name};
        // The language is read after LC_ALL is overridden and before any dialog of this iteration
        // is built.
        ASSERT_EQ(SelectUiLanguage(), locale.language);
        const enUiLanguage l = locale.language;

        // The window's texts, and the line of the drive box when there is no drive.
        {
            CQuovaneDlg dialog;
            // An empty found list, so the drive box shows its no-drive line.
            dialog.DriveList().SetEnumerator(gate.Enumerator(cVector<CRemovableDrive>{}));
            ASSERT_TRUE(OpenIdle(dialog));
            const sControls c(dialog);
            EXPECT_EQ(dialog.windowTitle(), Text(strings::kProductName, l));
            struct sLabel {
                const char* name;
                uint32_t id;
            };
            for (const sLabel& label : {sLabel{"welcomeLine", strings::kWelcome},
                                        sLabel{"description", strings::kDescription},
                                        sLabel{"pathLabel", strings::kImagePathLabel},
                                        sLabel{"driveLabel", strings::kDriveListLabel},
                                        sLabel{"searchingLine", strings::kSearching},
                                        sLabel{"writingLine", strings::kRecording}})
                EXPECT_EQ(dialog.findChild<QLabel*>(QLatin1String(label.name))->text(),
                          Text(label.id, l))
                    << label.name;
            EXPECT_EQ(c.browse->text(), Text(strings::kBrowse, l));
            EXPECT_EQ(c.start->text(), Text(strings::kStart, l));
            // With no drive, the combo's current text is the connect-drive hint.
            EXPECT_EQ(c.drives->currentText(), Text(strings::kConnectDrive, l));

            ExpectTextsFit(dialog, l);

            cBoxAnswerer answerer;
            c.start->click();
            // The size is checked right after click because the modal box runs inside click and
            // the answerer answers it there.
            ASSERT_EQ(answerer.shown.size(), 1u);
            EXPECT_EQ(answerer.shown[0].text, Text(strings::kConnectDrive, l));
        }

        // With the stick: its line, START without an image, the questions, the job's
        // buttons, and every ending.
        CQuovaneDlg dialog;
        dialog.DriveList().SetEnumerator(gate.Enumerator());
        // The factory reads job and ending by reference when START builds a writer, so setting
        // them before a click decides only the next job.
        enum class enJob { kQuestions, kUntilStopped, kEnding } job = enJob::kQuestions;
        const sEnding* ending = nullptr;
        dialog.SetWriterFactory([&job, &ending] {
            auto writer = std::make_unique<cAskingDiskMgr>();
            switch (job) {
                case enJob::kQuestions:
                    writer->duringCopy = [](iBrisoltDiskMgr::UIProxy* proxy, uint8_t*) {
                        proxy->AskFormat("/media/STICK/");
                        // 1536 << 20 bytes is 1.5 in giga units and 3 << 10 is 3 in kilo units,
                        // the numbers expected in the free-space question below.
                        proxy->AskFreeSpace(1536u << 20, 3u << 10);
                        proxy->AskOverwrite("syslinux.cfg");
                        // Each Ask opens one box answered by its default; the cancelled result
                        // then ends the job with no further message.
                        return kResultCancelled;
                    };
                    break;
                case enJob::kUntilStopped:
                    writer->duringCopy = [](iBrisoltDiskMgr::UIProxy*, uint8_t* stop) {
                        while (!StopRequested(stop)) std::this_thread::sleep_for(2ms);
                        return kResultCancelled;
                    };
                    break;
                case enJob::kEnding:
                    // Only failing endings override the check's result; kResultOk keeps the
                    // scripted success.
                    if (ending->result != kResultOk)
                        writer->results["CheckAndFormatDrive"] = ending->result;
                    writer->detailOnCheck = ending->detail;
                    break;
            }
            return writer;
        });
        ASSERT_TRUE(OpenIdle(dialog));
        const sControls c(dialog);
        // The stick's line is its root, the padded vendor and model, and 62 in the locale's mega
        // unit, from the 126976-sector partition.
        EXPECT_EQ(c.drives->currentText().toStdString(),
                  machine.stick + " (Generic  Flash Disk      ) (62 " +
                      std::string(strings::LoadString(strings::kUnitMega, l)) + ")");
        cBoxAnswerer answerer;
        c.start->click();
        ASSERT_EQ(answerer.shown.size(), 1u);
        // Without an image, START asks for one and starts no job.
        EXPECT_EQ(answerer.shown[0].text, Text(strings::kSpecifyImage, l));
        ASSERT_TRUE(ChooseImage(dialog, image));

        // The questions, asked from the job thread.
        answerer.shown.clear();
        c.start->click();
        ASSERT_TRUE(WaitUntil([&] { return !dialog.JobRuns(); }));
        auto format = [l](uint32_t id, std::initializer_list<std::string_view> args) {
            return QString::fromStdString(strings::FormatString(strings::LoadString(id, l), args));
        };
        const std::string giga = "1.5 " + std::string(strings::LoadString(strings::kUnitGiga, l));
        const std::string kilo = "3 " + std::string(strings::LoadString(strings::kUnitKilo, l));
        ASSERT_EQ(answerer.shown.size(), 3u);
        EXPECT_EQ(answerer.shown[0].text,
                  format(strings::kAskFormat, {"/media/STICK/", "/media/STICK/"}));
        EXPECT_EQ(answerer.shown[1].text, format(strings::kAskFreeSpace, {giga, kilo}));
        EXPECT_EQ(answerer.shown[2].text, format(strings::kAskOverwrite, {"syslinux.cfg"}));

        // The button through a job: START, STOP, Cancelling...
        job = enJob::kUntilStopped;
        ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
        c.start->click();
        // Right after START the button is still disabled and reads START; it reads STOP only once
        // it is enabled again.
        EXPECT_EQ(c.start->text(), Text(strings::kStart, l));
        ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
        EXPECT_EQ(c.start->text(), Text(strings::kStop, l));
        c.start->click();
        EXPECT_EQ(c.start->text(), Text(strings::kCancelling, l));
        ASSERT_TRUE(WaitUntil([&] { return !dialog.JobRuns(); }));
        EXPECT_EQ(c.start->text(), Text(strings::kStart, l));

        // Every ending's message.
        job = enJob::kEnding;
        for (const sEnding& end : kEndings) {
            // HexCode names each ending in failure output and also fills kErrorCode when the
            // result has no text of its own.
            SCOPED_TRACE(strings::HexCode(end.result));
            ending = &end;
            answerer.shown.clear();
            ASSERT_TRUE(WaitUntil([&] { return c.start->isEnabled(); }));
            c.start->click();
            // Both conditions are awaited, since the box is counted only when the answerer's next
            // tick sees it.
            ASSERT_TRUE(WaitUntil([&] { return !dialog.JobRuns() && answerer.shown.size() == 1; }));
            const QString expected =
                end.message != 0 ? Text(end.message, l)
                                 : format(strings::kErrorCode, {strings::HexCode(end.result)});
            EXPECT_EQ(answerer.shown[0].text, expected);
            // Every ending, success or failure, is reported with the Information icon.
            EXPECT_EQ(answerer.shown[0].icon, QMessageBox::Information);
        }
    }
}

// The window keeps its layout on any desktop: a desktop font larger than the dialog's
// (10 or 11 points are usual) changes none of its texts' room.
TEST_F(Languages, TextsFitWhateverTheDesktopsFont) {
    // The application font is restored after the loop so that later tests see the desktop font.
    const QFont desktopFont = QApplication::font();
    for (int points : {8, 10, 11, 14}) {
        // Each dialog built below takes this application font unless it sets its own.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        for (const sLocale& locale : kLocales) {
            SCOPED_TRACE(std::string(locale.name) + ", desktop font " + std::to_string(points));
            cEnvOverride lcAll{"LC_ALL", locale.name};
            SelectUiLanguage();
            CQuovaneDlg dialog;
            // An empty list again, so the idle window shows the no-drive line.
            dialog.DriveList().SetEnumerator(gate.Enumerator(cVector<CRemovableDrive>{}));
            ASSERT_TRUE(OpenIdle(dialog));
            ExpectTextsFit(dialog, locale.language);
        }
    }
    QApplication::setFont(desktopFont);
}

}  // namespace
